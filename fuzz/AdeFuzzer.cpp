// Fuzz target: create an ADE filter from an arbitrary parameter file, then
// run three arbitrary small pages through it, through a handle or through
// the single-slot form.
//
// The first bytes choose the configuration array, the form, the process
// arguments, two page geometries and the pixel pattern (a length byte and
// its bytes); the rest becomes TqVRX.prm beside the library.
// Whatever the bytes, every call must return a result code without touching
// memory outside the caller's buffers or the bytes after a row's pixels.
#include <cstdio>

#include "../tests/filters/ade/AdeRecord.h"
#include "FuzzPage.h"
#include "FuzzTarget.h"

using namespace vrxfuzz;

namespace {
constexpr size_t kHeaderBytes = 11 + 2 * kGeometryBytes + 1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const vrxtool::LibraryApi& api = Api();
    ByteReader in(data, size);
    uint32_t cfg[5] = {};
    ReadSectionAndResolution(in, cfg);
    cfg[2] = in.U8() % 3;  // 2 is refused
    cfg[4] = in.U8();
    const int32_t brightness = static_cast<int8_t>(in.U8());
    const int32_t contrast = static_cast<int8_t>(in.U8());
    const int32_t gammaSwitch = in.U8() % 3;
    const uint8_t depth24 = in.U8() & 1;
    const bool singleSlot = (in.U8() & 1) != 0;
    const uint16_t bits = depth24 ? 24 : 8;
    const Geometry g[2] = {ReadGeometry(in, bits, bits), ReadGeometry(in, bits, bits)};
    const std::string pattern = in.Text(in.U8());
    WriteLibraryFile("TqVRX.prm", in.Rest(), in.RestSize());

    if (singleSlot) {
        api.adeNew(cfg, nullptr);
        RunPages(g, pattern, [&](int page, uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
            api.adeDo(src, dst, desc, brightness + page, contrast, gammaSwitch);
        });
        api.adeDelete();  // empties the slot whatever the create call gave
        return 0;
    }
    VRXHandle handle = nullptr;
    api.adeNew2(cfg, nullptr, &handle);
    if (handle == nullptr) return 0;
    RunPages(g, pattern, [&](int page, uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
        api.adeDo2(src, dst, desc, brightness + page, contrast, gammaSwitch, handle);
    });
    api.adeDelete2(handle);
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    auto seed = [&](const std::vector<uint8_t>& header, const vrxtest::AdeFields& fields) {
        std::vector<uint8_t> input = header;
        const vrxtest::Bytes file = vrxtest::AdeParamFile(fields);
        input.insert(input.end(), file.begin(), file.end());
        seeds.push_back(input);
    };
    vrxtest::AdeFields plain;
    vrxtest::AdeFields sharp;
    sharp.sharpenStrength = vrxtest::FlatTable(512);
    sharp.sharpenKernel = vrxtest::FlatTable(2);
    sharp.darkening = 40;
    sharp.whiteMin = 200;
    sharp.whiteMargin = 8;
    const uint8_t exactRows = kRowSlackBias | (kRowSlackBias << 4);
    const uint8_t large = kLargeSideFrom + 3;
    // section 1, 300 dpi, classify on, RGB / BGR, 8-bit and 24-bit pages,
    // handle or single slot, generated pixels or a pattern of paper and ink
    seed({1, 0, 44, 1, 1, 0, 0, 0, 0, 0, 0, 31, 17, 0, exactRows, large, 5, 0, exactRows, 0}, plain);
    seed({1, 0, 44, 1, 1, 1, 10, 20, 1, 1, 1, 31, 17, 0, exactRows + 3, 9, large, 0, exactRows, 6,
          200, 190, 180, 30, 40, 50}, sharp);
    seed({1, 0, 200, 0, 0, 0, 0, 156, 0, 1, 0, 7, 3, 0, exactRows, 40, 2, 0, exactRows, 0}, sharp);
    return seeds;
}

}  // namespace vrxfuzz
