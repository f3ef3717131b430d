// Fuzz target: create an HD binarization filter from an arbitrary parameter
// file and settings file, then run two arbitrary small pages through it, the
// second with an arbitrary override record.
//
// Input: section and resolution, the override record, the length of the
// settings text, the page geometry, the settings text, and the rest as
// TqVRX.prm.  Whatever the bytes, every call must return a result code
// without touching memory outside the caller's buffers or the bytes after a
// row's pixels.
#include "../tests/filters/hdbin/reference/HDbinCase.h"
#include "FuzzPage.h"
#include "FuzzTarget.h"

using namespace vrxfuzz;

namespace {
constexpr size_t kHeaderBytes = 4 + sizeof(VRXBinOverride) + 1 + kGeometryBytes;

VRXBinOverride ReadOverride(ByteReader& in) {
    VRXBinOverride o{};
    o.length = in.U32() % 24;  // 0 and 21 to 23 are refused
    o.edgeSensitivityDown = static_cast<int32_t>(in.U32());
    o.thresholdBGDown = static_cast<int32_t>(in.U32());
    o.noiseLevel = static_cast<int32_t>(in.U32());
    o.levelBackground = in.U32();
    return o;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    ByteReader in(data, size);
    uint32_t cfg[5] = {};
    ReadSectionAndResolution(in, cfg);
    const VRXBinOverride override = ReadOverride(in);
    const size_t settingsLength = in.U8();
    const Geometry g = ReadGeometry(in, 8, 1);
    const std::string settings = in.Text(settingsLength);
    WriteBesideLibrary("TqVRX.ini", reinterpret_cast<const uint8_t*>(settings.data()), settings.size());
    WriteBesideLibrary("TqVRX.prm", in.Rest(), in.RestSize());

    VRXHandle handle = nullptr;
    VRXBinNew2(cfg, nullptr, &handle);
    RemoveBesideLibrary("TqVRX.ini");
    if (handle == nullptr) return 0;
    for (int page = 0; page < 2; ++page) {
        Page src = MakePage(g.width, g.height, g.srcBits, g.srcSlack, true, g.srcWide);
        Page dst = MakePage(g.width, g.height, g.dstBits, g.dstSlack, false, g.dstWide);
        const VRXImageDesc desc = DescOf(g, src, dst);
        if (page == 0)
            VRXBinDo2(src.data(), dst.data(), &desc, handle);
        else
            VRXBinDo2Ex(src.data(), dst.data(), &desc, &override, handle);
        src.CheckPadding();
        dst.CheckPadding();
    }
    VRXBinDelete2(handle);
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (uint32_t mode = 0; mode < 4; ++mode) {
        vrxtest::HDbinSettingsFile settings;
        settings.write = true;
        settings.processMode = {true, mode, ""};
        settings.noiseReductionMode = {true, mode % 3, ""};
        const std::string text = vrxtest::HDbinSettingsText(settings);
        std::vector<uint8_t> input = {static_cast<uint8_t>(vrxtest::kHDbinSection), 0, 44, 1};
        const uint32_t overrideWords[5] = {20, 5, 3, mode + 1, mode % 2};
        for (uint32_t w : overrideWords)
            for (int b = 0; b < 4; ++b) input.push_back(static_cast<uint8_t>(w >> (8 * b)));
        const size_t textLength = std::min<size_t>(text.size(), 255);
        input.push_back(static_cast<uint8_t>(textLength));
        const uint8_t side = static_cast<uint8_t>(17 + 9 * mode);
        input.insert(input.end(), {side, static_cast<uint8_t>(side + 3), 0, kRowSlackBias | (kRowSlackBias << 4)});
        input.insert(input.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(textLength));
        const vrxtest::Bytes file = vrxtest::HDbinParamFile(vrxtest::HDbinRecord9(), vrxtest::HDbinRecord5());
        input.insert(input.end(), file.begin(), file.end());
        seeds.push_back(input);
    }
    return seeds;
}

}  // namespace vrxfuzz
