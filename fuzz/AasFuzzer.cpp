// Fuzz target: create an AAS filter from an arbitrary parameter file, then
// run three arbitrary small pages through it, through a handle or through
// the single-slot form.
//
// The first bytes choose the configuration array, the form, the two process
// arguments, two page geometries and the pixel pattern (a length byte and
// its bytes); the rest becomes TqVRX.prm beside the library.  Whatever the
// bytes, every call must return a result code without touching memory
// outside the caller's buffers or the bytes after a row's pixels.
#include "../tests/filters/aas/AasRecord.h"
#include "FuzzPage.h"
#include "FuzzTarget.h"

using namespace vrxfuzz;

namespace {
constexpr size_t kHeaderBytes = 9 + 2 * kGeometryBytes + 1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const vrxtool::LibraryApi& api = Api();
    ByteReader in(data, size);
    uint32_t cfg[5] = {};
    ReadSectionAndResolution(in, cfg);
    const bool singleSlot = (in.U8() & 1) != 0;
    const int32_t a0 = static_cast<int16_t>(in.U16());
    const int32_t a1 = static_cast<int16_t>(in.U16());
    const Geometry g[2] = {ReadGeometry(in, 8, 1), ReadGeometry(in, 8, 1)};
    const std::string pattern = in.Text(in.U8());
    WriteLibraryFile("TqVRX.prm", in.Rest(), in.RestSize());

    if (singleSlot) {
        api.aasNew(cfg, nullptr);
        RunPages(g, pattern, [&](int /*page*/, uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
            api.aasDo(src, dst, desc, a0, a1);
        });
        api.aasDelete();  // empties the slot whatever the create call gave
        return 0;
    }
    VRXHandle handle = nullptr;
    api.aasNew2(cfg, nullptr, &handle);
    if (handle == nullptr) return 0;
    RunPages(g, pattern, [&](int /*page*/, uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
        api.aasDo2(src, dst, desc, a0, a1, handle);
    });
    api.aasDelete2(handle);
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    const uint8_t exactRows = kRowSlackBias | (kRowSlackBias << 4);
    const uint8_t large = kLargeSideFrom + 5;
    const std::vector<uint8_t> headers[] = {
        // section 1, 300 dpi, handle, generated pixels
        {1, 0, 44, 1, 0, 0, 0, 0, 0, 31, 17, 0, exactRows, large, 40, 0, exactRows + 1, 0},
        // single slot, a pattern of ink and paper, a large page first
        {1, 0, 44, 1, 1, 0, 0, 0, 0, large, large, 0, exactRows, 3, 1, 0, exactRows, 12,
         30, 30, 220, 220, 220, 220, 220, 210, 200, 190, 180, 40},
        // 150 dpi, a page and a refused depth
        {1, 0, 150, 0, 0, 5, 0, 0, 0, 40, 40, 0, exactRows, 9, 9, 230, exactRows, 0},
    };
    const vrxtest::Bytes file = vrxtest::AasParamFile(vrxtest::AasRawRecord());
    for (const std::vector<uint8_t>& header : headers) {
        std::vector<uint8_t> input = header;
        input.insert(input.end(), file.begin(), file.end());
        seeds.push_back(input);
    }
    return seeds;
}

}  // namespace vrxfuzz
