// The colour filter's set-up and page pipeline (see CVRX_CF.h).
//
// Both selection paths run the same order of stages: classify, cut (record
// 3), remove specks, then band by band: copy the source, re-tone, convert
// the coloured pixels, convert the band, write it.  The maps and the luma
// plane hold the whole page (the cut and the speck removal need all of it);
// the colour copy and the gray rows hold one band, so the page's pixels are
// copied and converted while they are still in the cache, and the peak is
// three byte planes and two bands.  The luma plane is freed as soon as no
// re-toning will read it.
#include "filters/colorfilter/CVRX_CF.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "filters/colorfilter/CFConversion.h"
#include "filters/colorfilter/CFGrayWriters.h"
#include "filters/colorfilter/CFSelection.h"
#include "filters/colorfilter/CFSpecks.h"
#include "filters/colorfilter/CFToneCurves.h"
#include "filters/colorfilter/CVRX_ParamCF.h"
#include "params/CVRX_ParamBase.h"

namespace vrx {

namespace {

// The preset index of each single-colour mode.
struct SingleMode {
    uint32_t mode;
    uint32_t preset;
};
constexpr SingleMode kSingleModes[] = {{1, 6}, {2, 5}, {4, 2}, {8, 1}, {16, 3}, {32, 4}, {64, 0}};

template <class Record>
constexpr bool kIsRecord3 = std::is_same_v<Record, CFRecord3>;

template <class Record>
const std::array<double, kChannels>& OrdinaryWeights(const Record& r, uint32_t weightSelect) {
    return weightSelect == 0 ? r.weights0 : r.weights1;
}

bool AnyLowColour(const CFPage& page) {
    for (uint32_t m = 1; m < kMaskSlots; ++m)
        if (page.lowColor[m] != 0) return true;
    return false;
}

}  // namespace

Result CVRX_CF::Init(const uint32_t* cfg, const uint8_t* settingsBlock, const uint8_t* tablesBlock) {
    if (cfg == nullptr || settingsBlock == nullptr || tablesBlock == nullptr) return kInternal;
    resolution = cfg[kCfgResolution];
    const CFSettings given = SettingsFromBlock(settingsBlock);
    const uint32_t section = cfg[kCfgSection];
    Result decoded = kOk;
    {
        std::unique_ptr<CVRX_ParamCF> decoder(new (std::nothrow) CVRX_ParamCF());
        if (!decoder) {
            decoded = kOutOfMemory;
        } else {
            decoded = MapLoadResult(given.recordSelect == 0 ? decoder->LoadRecord3(section, record3)
                                                            : decoder->LoadRecord4(section, record4));
        }
    }
    settings = given;
    tables = TablesFromBlock(tablesBlock);
    weightSelect = cfg[kCfgWeightSelect];
    byteOrder = cfg[kCfgByteOrder];
    return decoded;
}

Result CVRX_CF::Release() {
    FreePlane(presetMap, planes.presetMap);
    FreePlane(rangeMap, planes.rangeMap);
    FreePlane(luma, planes.luma);
    FreePlane(colorCopy, planes.colorCopy);
    FreePlane(grayOut, planes.grayOut);
    return kOk;
}

Result CVRX_CF::Process(const uint8_t* source, uint8_t* destination, const PageView& page, int32_t a0) {
    if (!page.SameSizeAndRowsFit() || page.src.bitCount != kBitsColour ||
        (page.dst.bitCount != kBitsGray && page.dst.bitCount != kBitsBinary))
        return kInvalid;
    SetPage(page, source, destination);
    if (dstBitCount == kBitsBinary) binThreshold = BinThreshold(a0);

    planes = CFPage{};
    planes.width = width;
    planes.height = height;
    planes.source = srcPixels;
    planes.srcRowBytes = srcRowBytes;
    planes.order = ChannelOrder::FromByteOrder(byteOrder);
    const Result result = Dispatch();
    Release();
    return result;
}

Result CVRX_CF::Dispatch() {
    const uint32_t mode = settings.mode;
    if (mode == kModeInvalid) return kInvalid;
    for (const SingleMode& single : kSingleModes)
        if (single.mode == mode)
            return settings.recordSelect == 0 ? SinglePath(record3, single.preset)
                                              : SinglePath(record4, single.preset);
    if (mode == kModeEveryHue) {
        const uint32_t recordSelect = settings.recordSelect != 0 ? 1 : 0;
        settings = CFSettings{};
        settings.recordSelect = recordSelect;
        settings.mode = kModeEveryHue;
        settings.rangeFrom[0] = 0;
        settings.rangeTo[0] = kDegrees;
    }
    ranges = mode == kModeComplement ? ComplementOfSettings(settings) : RangesOfSettings(settings);
    return settings.recordSelect == 0 ? MultiPath(record3) : MultiPath(record4);
}

bool CVRX_CF::AllocatePlane(WorkBuffer<uint8_t>& buffer, uint8_t*& plane) {
    plane = buffer.Allocate(planes.PixelCount()) ? buffer.get() : nullptr;
    return plane != nullptr;
}

void CVRX_CF::FreePlane(WorkBuffer<uint8_t>& buffer, uint8_t*& plane) {
    buffer.Reset();
    plane = nullptr;
}

bool CVRX_CF::AllocateBands() {
    const size_t rows = height < kBandRows ? height : kBandRows;
    if (!colorCopy.Allocate(planes.CopyRowBytes() * rows) || !grayOut.Allocate(static_cast<size_t>(width) * rows))
        return false;
    planes.colorCopy = colorCopy.get();
    planes.grayOut = grayOut.get();
    return true;
}

// Band by band: the copy of the band's source rows (the pixel bytes of each
// row, one row after the other), the colour stages, the ordinary conversion
// and the band's destination rows.  Every stage changes a pixel from its own
// bytes and the page's maps only, so bands give the pages' bytes.
template <class Record, typename ColourStages>
void CVRX_CF::ConvertBands(const Record& r, ColourStages&& colourStages) {
    const size_t rowBytes = planes.CopyRowBytes();
    for (uint32_t top = 0; top < height; top += kBandRows) {
        planes.bandTop = top;
        planes.bandRows = height - top < kBandRows ? height - top : kBandRows;
        for (uint32_t y = top; y < top + planes.bandRows; ++y)
            std::memcpy(planes.CopyPixel(0, y), RowAt(srcPixels, srcRowBytes, y), rowBytes);
        colourStages();
        ConvertAll(planes, OrdinaryWeights(r, weightSelect), tables.tone);
        uint8_t* dst = dstPixels + static_cast<size_t>(top) * dstRowBytes;
        if (dstBitCount == kBitsBinary)
            WriteGray1(planes.grayOut, width, planes.bandRows, static_cast<uint8_t>(binThreshold), dst, dstRowBytes);
        else
            WriteGray8(planes.grayOut, width, planes.bandRows, dst, dstRowBytes);
    }
}

template <class Record>
Result CVRX_CF::SinglePath(const Record& r, uint32_t presetIndex) {
    const CFPreset& preset = r.presets[presetIndex];
    if (!AllocatePlane(presetMap, planes.presetMap) || !AllocatePlane(luma, planes.luma)) return kOutOfMemory;
    ClassifySingle(planes, preset, static_cast<uint8_t>(presetIndex + 1), r.minChroma, r.minLuma);
    bool retone = true;
    if constexpr (kIsRecord3<Record>) {
        CutSingle(planes, r.colorRatio, r.fixedCut);
        retone = planes.lowColor[kSingleMask] == 1;
        if (!retone) FreePlane(luma, planes.luma);
    }
    if (const Result specks = RemoveSpecks(planes, r.speckLimit); specks != kOk) return specks;
    if (!AllocateBands()) return kOutOfMemory;
    ToneCurve curve;
    if constexpr (kIsRecord3<Record>) {
        if (retone && KneeCurve(r.kneeA, r.kneeB, r.kneeC, r.kneeGamma, curve) != kOk) return kInvalid;
    } else {
        curve = FloorCurve(r.knee, r.floor, r.gamma1, r.gamma2);
    }
    ConvertBands(r, [&] {
        if (retone) RetoneSingle(planes, curve);
        ConvertSelectedSingle(planes, preset);
    });
    return kOk;
}

template <class Record>
Result CVRX_CF::MultiPath(const Record& r) {
    NormalizeRanges(ranges);
    if (!AllocatePlane(presetMap, planes.presetMap) || !AllocatePlane(rangeMap, planes.rangeMap) ||
        !AllocatePlane(luma, planes.luma))
        return kOutOfMemory;
    ClassifyMulti(planes, ranges, r.minChroma, r.minLuma, r.presets);
    bool retone = true;
    if constexpr (kIsRecord3<Record>) {
        CutMulti(planes, ranges, r.colorRatio, r.fixedCut);
        retone = AnyLowColour(planes);
        if (!retone) FreePlane(luma, planes.luma);
    }
    if (const Result specks = RemoveSpecksMulti(planes, ranges, r.speckLimit); specks != kOk) return specks;
    if (!AllocateBands()) return kOutOfMemory;
    ToneCurve knee;
    ToneCurve floors[kMaskSlots];
    if constexpr (kIsRecord3<Record>) {
        if (retone && KneeCurve(r.kneeA, r.kneeB, r.kneeC, r.kneeGamma, knee) != kOk) return kInvalid;
    } else {
        FloorCurvesOfPage(planes, ranges, r, floors);
    }
    ConvertBands(r, [&] {
        if constexpr (kIsRecord3<Record>) {
            if (retone) RetoneMultiKnee(planes, knee);
        } else {
            RetoneMultiFloor(planes, floors);
        }
        ConvertSelectedMulti(planes, ranges, r.presets);
    });
    return kOk;
}

}  // namespace vrx
