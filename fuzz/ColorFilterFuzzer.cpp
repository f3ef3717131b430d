// Fuzz target: create a colour filter from an arbitrary settings block, table
// block and parameter file, then run three arbitrary small pages through it,
// through a handle or through the single-slot form.
//
// The first bytes choose the configuration array, the 1-bit threshold, the
// form, two page geometries, the settings block and the table block (bytes
// of the input, or a ramp of a step the input gives), then the pixel pattern
// (a length byte and its bytes); the rest becomes TqVRX.prm beside the
// library.  Whatever the bytes, every call must return a result code without
// touching memory outside the caller's buffers or the bytes after a row's
// pixels.
#include <array>
#include <cstdio>

#include "../tests/filters/colorfilter/CFRecordFile.h"
#include "FuzzPage.h"
#include "FuzzTarget.h"

using namespace vrxfuzz;

namespace {
constexpr size_t kSettingsBytes = 88;
constexpr size_t kTableBytes = 768;
constexpr uint8_t kTableFromInput = 0x80;  // in the table byte; below it the ramp's step
constexpr size_t kHeaderBytes = 10 + 2 * kGeometryBytes + kSettingsBytes;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const vrxtool::LibraryApi& api = Api();
    ByteReader in(data, size);
    uint32_t cfg[5] = {};
    ReadSectionAndResolution(in, cfg);
    cfg[3] = in.U8();
    cfg[4] = in.U8();
    const int32_t a0 = static_cast<int16_t>(in.U16()) * 2;  // also outside 0..255
    const uint8_t table = in.U8();
    const uint8_t choice = in.U8();
    const bool oneBit = (choice & 1) != 0;
    const bool singleSlot = (choice & 2) != 0;
    const Geometry g[2] = {ReadGeometry(in, 24, oneBit ? 1 : 8), ReadGeometry(in, 24, oneBit ? 1 : 8)};
    std::array<uint8_t, kSettingsBytes> settings{};
    for (uint8_t& b : settings) b = in.U8();
    std::array<uint8_t, kTableBytes> tables{};
    for (size_t i = 0; i < tables.size(); ++i)
        tables[i] = (table & kTableFromInput) != 0 ? in.U8() : static_cast<uint8_t>(i * table);
    const std::string pattern = in.Text(in.U8());
    WriteLibraryFile("TqVRX.prm", in.Rest(), in.RestSize());

    if (singleSlot) {
        api.colorNew(cfg, settings.data(), tables.data(), nullptr);
        RunPages(g, pattern, [&](int /*page*/, uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
            api.colorDo(src, dst, desc, a0);
        });
        api.colorDelete();  // empties the slot whatever the create call gave
        return 0;
    }
    VRXHandle handle = nullptr;
    api.colorNew2(cfg, settings.data(), tables.data(), nullptr, &handle);
    if (handle == nullptr) return 0;
    RunPages(g, pattern, [&](int /*page*/, uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
        api.colorDo2(src, dst, desc, a0, handle);
    });
    api.colorDelete2(handle);
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    auto seed = [&](uint32_t recordSelect, uint32_t mode, uint8_t oneBit) {
        cftest::Settings s = cftest::MixedRanges(recordSelect, mode);
        s.offset[1] = -120;  // beyond the knee's reach
        const uint8_t exactRows = kRowSlackBias | (kRowSlackBias << 4);
        const uint8_t choice = static_cast<uint8_t>(oneBit | (mode == 3 ? 2 : 0));  // single slot once
        std::vector<uint8_t> input = {1, 0, 44, 1, 0, 1, 128, 0, 1, choice, 31, 17, 0, exactRows, 5, kLargeSideFrom + 2,
                                      0, exactRows};
        const auto block = s.Block();
        input.insert(input.end(), block.begin(), block.end());
        // a red, a blue and a gray pixel
        input.insert(input.end(), {9, 220, 30, 40, 30, 40, 220, 128, 128, 128});
        cftest::Record3Words r3;
        r3.minChroma = 10;
        r3.colorRatio = 5;
        r3.fixedCut = 200;
        r3.kneeA = 2;
        cftest::Record4Words r4;
        r4.knee = 60;
        r4.floor = 20;
        const vrxtest::Bytes file = cftest::ParamFile(1, r3, r4);
        input.insert(input.end(), file.begin(), file.end());
        seeds.push_back(input);
    };
    seed(0, 64, 0);
    seed(1, 3, 1);
    seed(0, 32767, 0);
    seed(2, 1023, 1);
    return seeds;
}

}  // namespace vrxfuzz
