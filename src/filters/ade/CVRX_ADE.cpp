// Set-up, page sequence and release of the ADE filter.
//
// Init reads the classification switch and byte order from the
// configuration array, decodes the parameter record and sets the colour
// constants of the record's mode.  Process checks the descriptor before it
// touches any pixel, then runs planes, optional classification and
// treatment, tone table and sharpening on the object's own planes; the
// caller's destination is written only in the last step, so a page that
// fails anywhere leaves it as it was.
#include "filters/ade/CVRX_ADE.h"

#include "filters/ade/CVRX_ParamADE.h"
#include "params/RecordReader.h"

namespace vrx {

namespace {
constexpr size_t kClassifySwitch = 2;
constexpr size_t kByteOrder = 4;
constexpr size_t kSection = 0;
constexpr size_t kResolution = 1;
constexpr uint32_t kClassifyOn = 1;

bool PageAccepted(const PageView& page) {
    const uint16_t bits = page.src.bitCount;
    const bool depthAccepted = bits == page.dst.bitCount && (bits == kBitsGray || bits == kBitsColour);
    return depthAccepted && page.SameSizeAndRowsFit();
}
}  // namespace

Result CVRX_ADE::Init(const uint32_t* cfg) {
    if (cfg == nullptr) return kInternal;
    classify = cfg[kClassifySwitch];
    bgrOrder = cfg[kByteOrder];
    const Result loaded = LoadWithDecoder<CVRX_ParamADE>([&](CVRX_ParamADE& decoder) {
        return decoder.Load(cfg[kSection], cfg[kResolution], classify, param);
    });
    if (loaded != kOk) return loaded;
    const Result constants = SetColourConstants();
    if (constants != kOk) return constants;
    // A gamma factor of zero or below has no meaningful curve (the exponent
    // would be infinite or negative).
    if (!(param.gammaFactor > 0.0)) return kInvalid;
    return kOk;
}

Result CVRX_ADE::SetColourConstants() {
    return ColourConstantsForMode(param.mode, colour) ? kOk : kInvalid;
}

void CVRX_ADE::StorePage(const uint8_t* source, uint8_t* destination, const PageView& page) {
    width = page.src.width;
    height = page.src.height;
    srcRowBytes = page.src.rowBytes;
    dstRowBytes = page.dst.rowBytes;
    bitCount = page.src.bitCount;
    src = source;
    dst = destination;
}

Result CVRX_ADE::Release() {
    luma.Reset();
    cbPlane.Reset();
    crPlane.Reset();
    flags.Reset();
    window.Release();
    return kOk;
}

Result CVRX_ADE::Process(const uint8_t* source, uint8_t* destination, const PageView& page,
                         int32_t brightness, int32_t contrast, int32_t gammaSwitch) {
    if (!PageAccepted(page)) return kInvalid;
    StorePage(source, destination, page);
    Release();

    Result r = MakePlanes();
    if (r != kOk) return r;
    if (classify == kClassifyOn) {
        r = Classify();
        if (r != kOk) return r;
        r = Treat();
        if (r != kOk) return r;
        flags.Reset();
    }
    r = bitCount == kBitsColour ? BuildTone24(brightness, contrast, gammaSwitch)
                                : BuildTone8(brightness, contrast, gammaSwitch);
    if (r != kOk) return r;
    r = Sharpen();
    if (r != kOk) return r;
    WriteDestination();
    return kOk;
}

}  // namespace vrx
