/*
 * Gives each test a scratch folder holding a parameter file, runs the tool there through the
 * shell, and offers the library's C interface in-process for the expected bytes. SetUp must
 * succeed first, since Path, ParamFile and Run all build on dir_. The bytes of TestParamFile go
 * both into the scratch folder and beside the private library copy, so the tool and the direct
 * calls can work from the same records. Pages come from a seeded generator, so a test can build
 * the same input again.
 */
#include "VrxFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ade/AdeRecord.h"
#include "hdbin/HDbinRecords.h"
#include "PageConvert.h"
#include "PrivateLibraryFolder.h"

namespace vrxtooltest {

namespace fs = std::filesystem;

void VrxTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "vrx-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer. A failure returns here
    // with dir_ still empty, and TearDown then removes nothing.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const vrxtest::Bytes prm = TestParamFile();
    std::ofstream(ParamFile(), std::ios::binary).write(reinterpret_cast<const char*>(prm.data()), prm.size());
}

void VrxTest::TearDown() {
    if (!dir_.empty()) fs::remove_all(dir_);
}

VrxRun VrxTest::Run(const std::vector<std::string>& args) const {
    std::string command = "'" VRX_TOOL_PATH "'";
    // Single quotes keep spaces and shell characters literal, so an argument must not contain a
    // single quote itself.
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >'" + Path("stdout.txt") + "' 2>'" + Path("stderr.txt") + "'";
    VrxRun run;
    const int raw = std::system(command.c_str());
    // -1 lies outside the exit statuses 0 to 255, so an abnormal end cannot pass for one of them.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::string& path) {
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    };
    run.output = slurp(Path("stdout.txt"));
    run.errors = slurp(Path("stderr.txt"));
    return run;
}

vrxtest::Bytes TestParamFile() {
    vrxtest::AdeFields ade;
    ade.sharpenStrength = vrxtest::FlatTable(200);
    ade.sharpenKernel = vrxtest::FlatTable(1);
    ade.whiteMargin = 6;
    ade.whiteMin = 180;
    ade.gammaFactor = 110;  // hundredths
    hdbintest::MainValues bin;
    // Windows that follow the resolution, so that a page filtered at the
    // wrong resolution comes out different.
    bin.meanRadius.values = {1, 2, 3, 4, 5};
    bin.varianceRadius.values = {1, 2, 3, 4, 5};
    return vrxtest::ParamFileBuilder()
        .Section(kTestSet, {{9, hdbintest::MainRecord(bin).bytes()},
                            {5, hdbintest::CurveRecord({}).bytes()},
                            {vrxtest::kAdeRecordIndex, vrxtest::AdeRecord(ade).bytes()}})
        .Build();
}

Page DocumentPage(uint32_t width, uint32_t height, uint16_t bitCount, uint32_t seed) {
    Page page = Page::Blank(width, height, bitCount);
    // Seed 0 starts from 1; a xorshift state of 0 would stay 0 for good.
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const uint32_t channels = bitCount / 8;
    // Paper values stay between 194 and 225: 200, plus 0 to 19 for the shading, plus 0 to 6 of
    // noise, less 0, 3 or 6 by channel.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < channels; ++c)
                page.Row(y)[x * channels + c] = static_cast<uint8_t>(200 + (x * 20) / width + next() % 7 - c * 3);
    // Strokes are at most 7 wide and 9 high, so the + 10 limits keep them inside the page.
    for (uint32_t line = 6; line + 10 < height; line += 16)
        for (uint32_t x = 4; x + 10 < width; x += 11) {
            const uint32_t w = 2 + next() % 6, h = 4 + next() % 6;
            const uint8_t ink = static_cast<uint8_t>(20 + next() % 60);
            for (uint32_t y = line; y < line + h; ++y)
                for (uint32_t xx = x; xx < x + w; ++xx)
                    for (uint32_t c = 0; c < channels; ++c)
                        page.Row(y)[xx * channels + c] = static_cast<uint8_t>(ink + (c == 0 ? 120 : 0));
        }
    return page;
}

namespace {

// A private copy of the library beside `prm`, kept for the test process.
struct PrivateInterface {
    explicit PrivateInterface(const vrxtest::Bytes& prm)
        : folder(VRX_TEST_LIBRARY, vrxtool::PrivateLibraryFolder::Places().front()) {
        folder.Write("TqVRX.prm", std::vector<unsigned char>(prm.begin(), prm.end()));
        library = std::make_unique<vrxtool::LoadedLibrary>(folder.libraryPath());
    }
    // Declared before library, so it is destroyed after it and the folder outlives the loaded
    // library.
    vrxtool::PrivateLibraryFolder folder;
    std::unique_ptr<vrxtool::LoadedLibrary> library;
};

}  // namespace

const vrxtool::LibraryApi& Interface() {
    static const PrivateInterface copy(TestParamFile());
    return copy.library->api();
}

const vrxtool::LibraryApi& DefaultInterface(const std::string& path) {
    // Only the first call reads path; later calls get the same copy whatever they pass.
    static const PrivateInterface copy = [&] {
        std::ifstream in(path, std::ios::binary);
        return PrivateInterface(vrxtest::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }();
    return copy.library->api();
}

void WritePnmByHand(const std::string& path, const Page& page) {
    std::ofstream out(path, std::ios::binary);
    // The # line makes the reader under test cope with a header comment.
    out << (page.bitCount == 24 ? "P6" : "P5") << "\n# test page\n" << page.width << ' ' << page.height << "\n255\n";
    for (uint32_t y = 0; y < page.height; ++y)
        out.write(reinterpret_cast<const char*>(page.Row(y)), page.width * (page.bitCount / 8));
}

Page Widened(const Page& bits) { return vrxtool::BitsToGray(bits); }

}  // namespace vrxtooltest
