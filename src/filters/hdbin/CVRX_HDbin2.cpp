// Set-up, overrides, per-call adjustment and the process call.
#include "filters/hdbin/CVRX_HDbin2.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "filters/hdbin/CVRX_ParamHDbin2.h"
#include "filters/hdbin/LevelBackground.h"
#include "filters/hdbin/ToneTable.h"
#include "params/CProperty.h"
#include "params/RecordReader.h"
#include "platform/Platform.h"
#include "core/SafeConvert.h"
#include "toolkit/labeling/CLabelingFlag.h"
#include "toolkit/stats/CFilterVarianceBin.h"

namespace vrx {

namespace {
constexpr int32_t kMaxBackgroundAdjust = 255;
constexpr int32_t kNoiseStepPerLevel = 10;
constexpr uint32_t kPercent = 100;

// The override's fields and settings are signed 32-bit; their differences are
// formed exactly (in 64 bits) before they are limited, so that no value near
// the ends of the range wraps to the other end.
int64_t Difference(int32_t a, int32_t b) { return int64_t{a} - b; }
int32_t WrappingMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

bool PageAccepted(const PageView& page) {
    return page.SameSizeAndRowsFit() && page.src.bitCount == kBitsGray && page.dst.bitCount == kBitsBinary &&
           page.src.width <= kMaxLabelWidth;
}
}  // namespace

CVRX_HDbin2::~CVRX_HDbin2() { Release(); }

Result CVRX_HDbin2::Release() {
    flagImage.Reset();
    output.Reset();
    return kOk;
}

Result CVRX_HDbin2::Init(const uint32_t* cfg) {
    if (cfg == nullptr) return kInternal;
    resolution = cfg[1];
    Result result = LoadWithDecoder<CVRX_ParamHDbin2>(
        [&](CVRX_ParamHDbin2& d) { return d.LoadMain(cfg[0], resolution, params); });
    if (result != kOk) return result;
    result = LoadWithDecoder<CVRX_ParamHDbin2>(
        [&](CVRX_ParamHDbin2& d) { return d.LoadCurve(cfg[0], resolution, curve); });
    if (result != kOk) return result;

    char path[platform::kMaxPathChars];
    if (!platform::PathBesideLibrary(kSettingsFileName, path)) return kInternal;
    std::unique_ptr<CProperty> property(new (std::nothrow) CProperty(path));
    if (!property) return kOutOfMemory;
    ReadSettings(*property);
    property.reset();

    result = BuildToneTable(curve, toneTable);
    if (result != kOk) return result;
    defaultThreshold = static_cast<int16_t>(params.defaultLevel);
    return kOk;
}

void CVRX_HDbin2::ReadSettings(const CProperty& p) {
    auto read = [&p](const SettingKey& key, auto& field) { p.Get(kSettingsKeyPrefix + std::string(key.name), field); };
    VisitSettingKeys(read, settings);
    settings.EdgeRegionThreRatio = std::min(settings.EdgeRegionThreRatio, kMaxEdgeRegionRatio);
}

void CVRX_HDbin2::ApplyOverride(const HDbinOverride& change) {
    const int64_t sensitivity = Difference(static_cast<int32_t>(settings.EdgeSensitivity), change.edgeSensitivityDown);
    settings.EdgeSensitivity = sensitivity <= 0 ? 0 : static_cast<uint32_t>(sensitivity);
    settings.ThresholdAdjustBG = static_cast<int32_t>(std::clamp<int64_t>(
        Difference(settings.ThresholdAdjustBG, change.thresholdBGDown), -kMaxBackgroundAdjust, kMaxBackgroundAdjust));
    noiseStep = static_cast<uint32_t>(WrappingMul(kNoiseStepPerLevel, std::max(change.noiseLevel, 1) - 1));
    levelBackground = change.levelBackground != 0 ? 1 : 0;
}

// The per-call values are computed afresh from the decoded base, so the
// speck limit of a call never depends on the pages processed before it.
void CVRX_HDbin2::AdjustForCall() {
    const double s = AreaScale(resolution);
    const double base = settings.NoiseReductionThre > 0 ? ScaleArea(settings.NoiseReductionThre, resolution)
                                                        : params.noiseArea;
    noiseArea = TruncToInt32(base + noiseStep * s * s);
    if (settings.EdgeRegionThreRatio >= 0.0) params.edgeRatio = settings.EdgeRegionThreRatio;
    if (settings.BlackEdgeAdjust >= 0) params.blackEdgeShift = static_cast<uint16_t>(settings.BlackEdgeAdjust);
    if (settings.WhiteEdgeAdjust >= 0) params.whiteEdgeShift = static_cast<uint16_t>(settings.WhiteEdgeAdjust);
}

uint32_t CVRX_HDbin2::EdgeLimit() const { return settings.EdgeSensitivity * params.edgeVariance / kPercent; }

// kOutOfMemory, with the page unchanged, when the cell map cannot be had.
Result CVRX_HDbin2::LevelBackground() {
    if (levelBackground) {
        const GrayPage page{srcPixels, width, height, srcRowBytes};
        const bool levelled = vrx::LevelBackground(page, resolution, static_cast<uint8_t>(defaultThreshold), toneTable);
        return levelled ? kOk : kOutOfMemory;
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = RowAt(srcPixels, srcRowBytes, y);
        for (uint32_t x = 0; x < width; ++x) row[x] = toneTable[row[x]];
    }
    return kOk;
}

// Gives back the records and their runs, not only empties the vectors.
void CVRX_HDbin2::ClearRegions() {
    runOwners.reset();  // refers to the regions' arena
    for (RegionVector* regions : AllRegions()) RegionVector().swap(*regions);
}

uint32_t CVRX_HDbin2::RegionCount() const {
    size_t count = 0;
    for (const RegionVector* regions : AllRegions()) count += regions->size();
    return static_cast<uint32_t>(count);
}

// Process mode 3: local mean and variance test instead of regions.
Result CVRX_HDbin2::BinarizeLocally() {
    const CFilterVarianceBin filter(width, height, srcRowBytes, dstRowBytes, static_cast<uint32_t>(params.meanRadius),
                                    static_cast<uint32_t>(params.varianceRadius), EdgeLimit(), settings.ThresholdBG,
                                    params.blackEdgeShift, params.whiteEdgeShift);
    return filter.Binarize(srcPixels, dstPixels) ? kOk : kOutOfMemory;
}

// Edge flags of the levelled page, then its edge and flat regions.  The
// flags replace the copy of the page before levelling, which only the
// flagging reads.
Result CVRX_HDbin2::FlagAndLabel() {
    const CFilterVarianceFlag flagger(width, height, srcRowBytes, static_cast<uint32_t>(params.meanRadius),
                                      static_cast<uint32_t>(params.varianceRadius), EdgeLimit());
    if (!flagger.FlagByExtremes(srcPixels, flagImage.get(), flagImage.get())) return kOutOfMemory;

    constexpr uint8_t kEdgeBit = 2;  // flat pixels (class 1) have it clear
    const CLabelingFlag labeling(width, height, width, kEdgeBit, 0, flagImage.get());
    CFrameSink* const large[2] = {&edgeRegions, &flatRegions};
    CFrameSink* const small[2] = {&smallEdgeRegions, &smallFlatRegions};
    const bool labelled = labeling.LabelSplit(large, small, true, static_cast<uint32_t>(params.minRegionSize), nullptr);
    return labelled ? kOk : kOutOfMemory;
}

// Tree and thresholds of the regions found by FlagAndLabel.
void CVRX_HDbin2::ThresholdRegions() {
    // The stages that walk the regions' runs mark their owners for the output.
    runOwners.reset();
    if (const RunSpanArena* arena = SharedArena())
        runOwners.emplace(*arena, RegionCount());
    const RowIndex edgeIndex = BuildRowIndex(edgeRegions);
    const RowIndex flatIndex = BuildRowIndex(flatRegions);
    Nest(edgeRegions, flatRegions, flatIndex);
    Nest(flatRegions, edgeRegions, edgeIndex);
    MarkSmall();

    {  // the histograms are given back before the small regions and the output
        RegionHistograms flatHistograms(flatRegions.size());
        {
            RegionHistograms edgeHistograms(edgeRegions.size());
            if (!edgeRegions.empty()) EdgeThresholds(edgeHistograms);
            if (!flatRegions.empty()) {
                for (size_t i = 0; i < flatRegions.size(); ++i) flatRegions[i].index = static_cast<uint32_t>(i);
                FlatStatistics(flatHistograms);
                FlatThresholds(flatHistograms, edgeHistograms);
            }
        }
        if (settings.ProcessMode == kModeSharedPerTree)
            SharedThresholdTree(flatHistograms);
        else if (settings.ProcessMode != kModeOwnThresholds)
            SharedThresholdPage(flatHistograms);
    }

    Nest(smallEdgeRegions, flatRegions, flatIndex);
    Nest(smallFlatRegions, edgeRegions, edgeIndex);
    InheritThresholds(smallEdgeRegions, defaultThreshold);
    InheritThresholds(smallFlatRegions, defaultThreshold);
}

// The stages write the handle's own 1-bit page, rows of pixel bytes only;
// the caller's destination receives it only when every stage succeeded, so
// a failure leaves it as it was and no byte after a row's pixels is written.
Result CVRX_HDbin2::Process(uint8_t* src, uint8_t* dst, const PageView& page) {
    if (!PageAccepted(page)) return kInvalid;
    // A handle whose set-up refused its record still holds the refused
    // values; windows sized from them could take gigabytes.
    if (!MainRecordInRange(params)) return kInvalid;
    width = page.src.width;
    height = page.src.height;
    srcRowBytes = page.src.rowBytes;
    srcBitCount = page.src.bitCount;
    dstBitCount = page.dst.bitCount;
    srcPixels = src;

    // The page as it was, for the edge flags, in the buffer that becomes
    // the flag image; process mode 3 does not flag.  A page without pixels
    // is refused like the zero-sized copy it would need.
    const bool localVariance = settings.ProcessMode == kModeLocalVariance;
    if (width == 0 || height == 0) return kOutOfMemory;
    if (!localVariance) {
        if (!flagImage.Reuse(static_cast<size_t>(width) * height)) return kOutOfMemory;
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(RowAt(flagImage.get(), width, y), RowAt(src, srcRowBytes, y), width);
    }
    const size_t pixelBytes = BinaryRowBytes();
    if (!output.Reuse(pixelBytes * height)) return kOutOfMemory;
    dstPixels = output.get();
    dstRowBytes = pixelBytes;

    Result result = RunStages();
    if (result == kOk) {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(RowAt(dst, page.dst.rowBytes, y), RowAt(output.get(), pixelBytes, y), pixelBytes);
    } else {
        ClearRegions();
        Release();
    }
    dstPixels = nullptr;
    return result;
}

Result CVRX_HDbin2::RunStages() {
    try {
        Result result = LevelBackground();
        if (result != kOk) return result;
        AdjustForCall();
        if (settings.ProcessMode == kModeLocalVariance) {
            result = BinarizeLocally();
        } else {
            result = FlagAndLabel();
            if (result == kOk) {
                ThresholdRegions();
                WriteRegions();
            }
        }
        if (result == kOk && settings.NoiseReductionMode != 0) result = ReduceNoise();
        return result;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

}  // namespace vrx
