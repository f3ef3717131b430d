// Fuzz target: create a filter from an arbitrary parameter file, then run an
// arbitrary small page through it.
//
// The first bytes of an input choose the configuration array, the page
// geometry (including row lengths too short for a row and unsupported
// depths) and the process arguments; the rest becomes TqVRX.prm beside the
// library.  Whatever the bytes, every call must return a result code without
// touching memory outside the caller's buffers.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/filters/ade/AdeRecord.h"
#include "FuzzTarget.h"
#include "TqVRX.h"

namespace {

constexpr size_t kHeaderBytes = 13;
constexpr uint32_t kMaxSide = 48;
constexpr int kRowSlackBias = 4;  // row bytes range from 4 short to 11 long
constexpr uint8_t kGuard = 0xA5;

struct Input {
    uint32_t cfg[5] = {};
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 8;
    int rowSlack = 0;
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t gammaSwitch = 0;
};

Input Decode(const uint8_t* d) {
    static const uint16_t kDepths[] = {8, 24, 8, 24, 1, 16, 32, 0};
    Input in;
    in.cfg[0] = static_cast<uint32_t>(d[0] | (d[1] << 8));
    in.cfg[1] = static_cast<uint32_t>(d[2] | (d[3] << 8));
    in.cfg[2] = d[4] % 3;  // 2 is refused
    in.cfg[4] = d[5];
    in.width = d[6] % kMaxSide;
    in.height = d[7] % kMaxSide;
    in.bits = kDepths[d[8] % 8];
    in.rowSlack = static_cast<int>(d[9] % 16) - kRowSlackBias;
    in.brightness = static_cast<int8_t>(d[10]);
    in.contrast = static_cast<int8_t>(d[11]);
    in.gammaSwitch = d[12] % 3;
    return in;
}

void WriteParamFile(const uint8_t* data, size_t size) {
    std::ofstream out(std::string(VRX_FUZZ_LIBRARY_DIR) + "/TqVRX.prm", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct Page {
    std::vector<uint8_t> bytes;
    uint32_t rowBytes = 0;
};

Page MakePage(const Input& in, bool fill) {
    Page p;
    const int64_t pixelBytes = (static_cast<int64_t>(in.width) * in.bits + 7) / 8;
    p.rowBytes = static_cast<uint32_t>(std::max<int64_t>(0, pixelBytes + in.rowSlack));
    // The buffer is what the caller promises: row bytes times height.
    p.bytes.assign(static_cast<size_t>(p.rowBytes) * in.height, kGuard);
    uint32_t state = in.width * 2654435761u + in.height;
    if (fill)
        for (uint8_t& b : p.bytes) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    return p;
}

void RunAde(const Input& in) {
    VRXHandle handle = nullptr;
    VRXADENew2(in.cfg, nullptr, &handle);
    if (handle == nullptr) return;
    Page src = MakePage(in, true);
    Page dst = MakePage(in, false);
    const VRXImageDesc desc{in.width, in.height, src.rowBytes, in.bits, in.width, in.height, dst.rowBytes, in.bits};
    // Empty vectors still need a non-null pointer to get past the null checks.
    uint8_t spare = 0;
    VRXADEDo2(src.bytes.empty() ? &spare : src.bytes.data(), dst.bytes.empty() ? &spare : dst.bytes.data(), &desc,
              in.brightness, in.contrast, in.gammaSwitch, handle);
    VRXADEDelete2(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const Input in = Decode(data);
    WriteParamFile(data + kHeaderBytes, size - kHeaderBytes);
    RunAde(in);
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
    // section 1, 300 dpi, classify on, RGB, 31 x 17, 8-bit / 24-bit, exact rows
    seed({1, 0, 44, 1, 1, 0, 31, 17, 0, kRowSlackBias, 0, 0, 0}, plain);
    seed({1, 0, 44, 1, 1, 1, 31, 17, 1, kRowSlackBias + 3, 10, 20, 1}, sharp);
    seed({1, 0, 200, 0, 0, 0, 7, 3, 1, kRowSlackBias, 0, 156, 0}, sharp);
    return seeds;
}

}  // namespace vrxfuzz
