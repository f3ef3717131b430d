// Set-up, page sequence and release of the AAS filter.
//
// Init decodes record 8 and checks it before the base gets its copy of the
// analysis block.  Process checks the page before it touches either buffer,
// starts from an empty page state (nothing of an earlier page carries over),
// runs the analysis and the AAS stages in their fixed order and stops at the
// first failure; only the last stage writes the destination.
#include "filters/aas/CVRX_AAS.h"

#include "core/PixelLimits.h"
#include "filters/aas/AasRecordCheck.h"
#include "filters/aas/CVRX_ParamAAS.h"
#include "params/RecordReader.h"

namespace vrx {

namespace {
constexpr size_t kSection = 0;
constexpr size_t kResolution = 1;

bool PageAccepted(const PageView& page) {
    return page.SameSizeAndRowsFit() && page.src.bitCount == kBitsGray && page.dst.bitCount == kBitsBinary;
}
}  // namespace

Result CVRX_AAS::Init(const uint32_t* cfg) {
    if (cfg == nullptr) return kInternal;
    resolution = cfg[kResolution];
    const Result loaded = LoadWithDecoder<CVRX_ParamAAS>([&](CVRX_ParamAAS& decoder) {
        return decoder.Load(cfg[kSection], cfg[kResolution], aasParams);
    });
    if (loaded != kOk) return loaded;
    if (!AasRecordAccepted(aasParams)) return kInvalid;
    baseParams = aasParams;
    return kOk;
}

Result CVRX_AAS::Release() {
    ReleasePageBuffers();
    groupThreshold.Reset();
    groupMode.Reset();
    groupTallies.Reset();
    sweepRows.Reset();
    decisionMap.Reset();
    errorRows.Reset();
    return kOk;
}

void CVRX_AAS::StartPage() {
    Release();
    coreBoxes.Reset();
}

Result CVRX_AAS::Process(const uint8_t* src, uint8_t* dst, const PageView& page, int32_t brightness,
                         int32_t contrast) {
    if (!PageAccepted(page)) return kInvalid;
    SetPage(page, src, dst);
    StartPage();

    Result r = ClassifyPixels();
    if (r == kOk) r = FindPageFrame();
    if (r == kOk) r = FindRegions();
    if (r == kOk) r = EstimatePageThreshold();
    if (r == kOk && nextGroupLabel > 1) r = ClassifyGroups();
    if (r == kOk) r = BuildToneCurve(brightness, contrast);
    if (r == kOk) r = Binarize();
    return r;
}

}  // namespace vrx
