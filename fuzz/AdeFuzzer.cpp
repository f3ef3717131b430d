// Fuzz target: create an ADE filter from an arbitrary parameter file, then
// run an arbitrary small page through it.
//
// The first bytes choose the configuration array, the page geometry and the
// process arguments; the rest becomes TqVRX.prm beside the library.
// Whatever the bytes, every call must return a result code without touching
// memory outside the caller's buffers or the bytes after a row's pixels.
#include <cstdio>

#include "../tests/filters/ade/AdeRecord.h"
#include "FuzzPage.h"
#include "FuzzTarget.h"

using namespace vrxfuzz;

namespace {
constexpr size_t kHeaderBytes = 9 + kGeometryBytes;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    ByteReader in(data, size);
    uint32_t cfg[5] = {};
    ReadSectionAndResolution(in, cfg);
    cfg[2] = in.U8() % 3;  // 2 is refused
    cfg[4] = in.U8();
    const int32_t brightness = static_cast<int8_t>(in.U8());
    const int32_t contrast = static_cast<int8_t>(in.U8());
    const int32_t gammaSwitch = in.U8() % 3;
    const uint8_t depth24 = in.U8() & 1;
    const Geometry g = ReadGeometry(in, depth24 ? 24 : 8, depth24 ? 24 : 8);
    WriteBesideLibrary("TqVRX.prm", in.Rest(), in.RestSize());

    VRXHandle handle = nullptr;
    VRXADENew2(cfg, nullptr, &handle);
    if (handle == nullptr) return 0;
    Page src = MakePage(g.width, g.height, g.srcBits, g.srcSlack, true, g.srcWide);
    Page dst = MakePage(g.width, g.height, g.dstBits, g.dstSlack, false, g.dstWide);
    const VRXImageDesc desc = DescOf(g, src, dst);
    VRXADEDo2(src.data(), dst.data(), &desc, brightness, contrast, gammaSwitch, handle);
    src.CheckPadding();
    dst.CheckPadding();
    VRXADEDelete2(handle);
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
    // section 1, 300 dpi, classify on, RGB / BGR, 8-bit and 24-bit pages
    seed({1, 0, 44, 1, 1, 0, 0, 0, 0, 0, 31, 17, 0, exactRows}, plain);
    seed({1, 0, 44, 1, 1, 1, 10, 20, 1, 1, 31, 17, 0, exactRows + 3}, sharp);
    seed({1, 0, 200, 0, 0, 0, 0, 156, 0, 1, 7, 3, 0, exactRows}, sharp);
    return seeds;
}

}  // namespace vrxfuzz
