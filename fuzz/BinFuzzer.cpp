// Fuzz target: create an HD binarization filter from an arbitrary parameter
// file and settings file, then run three arbitrary small pages through it,
// the second with an arbitrary override record; either through a handle or
// through the single-slot form (which has no override).
//
// Input: section and resolution, the override record, the form, the length
// of the settings text, two page geometries, the pixel pattern (a length
// byte and its bytes), the settings text, and the rest as TqVRX.prm.
// Whatever the bytes, every call must return a result code without touching
// memory outside the caller's buffers or the bytes after a row's pixels.
#include "../tests/filters/hdbin/reference/HDbinCase.h"
#include "FuzzPage.h"
#include "FuzzTarget.h"

using namespace vrxfuzz;

namespace {
constexpr size_t kHeaderBytes = 4 + sizeof(VRXBinOverride) + 2 + 2 * kGeometryBytes + 1;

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
    const vrxtool::LibraryApi& api = Api();
    ByteReader in(data, size);
    uint32_t cfg[5] = {};
    ReadSectionAndResolution(in, cfg);
    const VRXBinOverride override = ReadOverride(in);
    const bool singleSlot = (in.U8() & 1) != 0;
    const size_t settingsLength = in.U8();
    const Geometry g[2] = {ReadGeometry(in, 8, 1), ReadGeometry(in, 8, 1)};
    const std::string pattern = in.Text(in.U8());
    const std::string settings = in.Text(settingsLength);
    WriteLibraryFile("TqVRX.ini", reinterpret_cast<const uint8_t*>(settings.data()), settings.size());
    WriteLibraryFile("TqVRX.prm", in.Rest(), in.RestSize());

    if (singleSlot) {
        api.binNew(cfg, nullptr);
        RemoveLibraryFile("TqVRX.ini");
        RunPages(g, pattern, [&](int /*page*/, uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
            api.binDo(src, dst, desc);
        });
        api.binDelete();  // empties the slot whatever the create call gave
        return 0;
    }
    VRXHandle handle = nullptr;
    api.binNew2(cfg, nullptr, &handle);
    RemoveLibraryFile("TqVRX.ini");
    if (handle == nullptr) return 0;
    RunPages(g, pattern, [&](int page, uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
        if (page == 1)
            api.binDo2Ex(src, dst, desc, &override, handle);
        else
            api.binDo2(src, dst, desc, handle);
    });
    api.binDelete2(handle);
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
        input.push_back(static_cast<uint8_t>(mode == 3));  // the single-slot form once
        const size_t textLength = std::min<size_t>(text.size(), 255);
        input.push_back(static_cast<uint8_t>(textLength));
        const uint8_t side = static_cast<uint8_t>(17 + 9 * mode);
        const uint8_t exactRows = kRowSlackBias | (kRowSlackBias << 4);
        input.insert(input.end(), {side, static_cast<uint8_t>(side + 3), 0, exactRows});
        input.insert(input.end(), {static_cast<uint8_t>(kLargeSideFrom + 4 * mode), 9, 0, exactRows + 2});
        // paper with a dark stroke every 16 pixels (none in mode 0: generated pixels)
        const uint8_t patternLength = mode == 0 ? 0 : 16;
        input.push_back(patternLength);
        for (uint8_t b = 0; b < patternLength; ++b) input.push_back(b < 3 ? 40 : 215);
        input.insert(input.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(textLength));
        const vrxtest::Bytes file = vrxtest::HDbinParamFile(vrxtest::HDbinRecord9(), vrxtest::HDbinRecord5());
        input.insert(input.end(), file.begin(), file.end());
        seeds.push_back(input);
    }
    return seeds;
}

}  // namespace vrxfuzz
