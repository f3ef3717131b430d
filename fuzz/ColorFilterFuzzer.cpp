// Fuzz target: create a colour filter from an arbitrary settings block, table
// block and parameter file, then run an arbitrary small page through it,
// twice on the same handle.
//
// The first bytes choose the configuration array, the 1-bit threshold, the
// page geometry and the settings block; the table block is made from a few
// bytes; the rest becomes TqVRX.prm beside the library.  Whatever the bytes,
// every call must return a result code without touching memory outside the
// caller's buffers or the bytes after a row's pixels.
#include <array>
#include <cstdio>

#include "../tests/filters/colorfilter/CFRecordFile.h"
#include "FuzzPage.h"
#include "FuzzTarget.h"

using namespace vrxfuzz;

namespace {
constexpr size_t kSettingsBytes = 88;
constexpr size_t kHeaderBytes = 10 + kGeometryBytes + kSettingsBytes;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    ByteReader in(data, size);
    uint32_t cfg[5] = {};
    ReadSectionAndResolution(in, cfg);
    cfg[3] = in.U8();
    cfg[4] = in.U8();
    const int32_t a0 = static_cast<int16_t>(in.U16()) * 2;  // also outside 0..255
    const uint8_t toneStep = in.U8();
    const uint8_t oneBit = in.U8() & 1;
    const Geometry g = ReadGeometry(in, 24, oneBit ? 1 : 8);
    std::array<uint8_t, kSettingsBytes> settings{};
    for (uint8_t& b : settings) b = in.U8();
    std::array<uint8_t, 768> tables{};
    for (size_t i = 0; i < tables.size(); ++i) tables[i] = static_cast<uint8_t>(i * toneStep);
    WriteBesideLibrary("TqVRX.prm", in.Rest(), in.RestSize());

    VRXHandle handle = nullptr;
    VRXColorFilterNew2(cfg, settings.data(), tables.data(), nullptr, &handle);
    if (handle == nullptr) return 0;
    for (int page = 0; page < 2; ++page) {
        Page src = MakePage(g.width, g.height, g.srcBits, g.srcSlack, true, g.srcWide);
        Page dst = MakePage(g.width, g.height, g.dstBits, g.dstSlack, false, g.dstWide);
        const VRXImageDesc desc = DescOf(g, src, dst);
        VRXColorFilterDo2(src.data(), dst.data(), &desc, a0, handle);
        src.CheckPadding();
        dst.CheckPadding();
    }
    VRXColorFilterDelete2(handle);
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    auto seed = [&](uint32_t recordSelect, uint32_t mode, uint8_t oneBit) {
        cftest::Settings s = cftest::MixedRanges(recordSelect, mode);
        s.offset[1] = -120;  // beyond the knee's reach
        const uint8_t exactRows = kRowSlackBias | (kRowSlackBias << 4);
        std::vector<uint8_t> input = {1, 0, 44, 1, 0, 1, 128, 0, 1, oneBit, 31, 17, 0, exactRows};
        const auto block = s.Block();
        input.insert(input.end(), block.begin(), block.end());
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
