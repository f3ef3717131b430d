// The colour filter's set-up and page pipeline (see CVRX_CF.h).
//
// Both selection paths run the same order of stages: classify, cut (record
// 3), remove specks, copy the source, re-tone, convert the coloured pixels,
// convert the page, write.  Each buffer is freed as soon as no later stage
// reads it, which keeps at most the colour copy and three byte planes alive
// at once.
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

// The copy holds the pixel bytes of every row, one row after the other.
bool CVRX_CF::CopySource() {
    const size_t rowBytes = planes.CopyRowBytes();
    if (!colorCopy.Allocate(rowBytes * height)) return false;
    planes.colorCopy = colorCopy.get();
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(planes.colorCopy + static_cast<size_t>(y) * rowBytes, RowAt(srcPixels, srcRowBytes, y), rowBytes);
    return true;
}

template <class Record>
Result CVRX_CF::SinglePath(const Record& r, uint32_t presetIndex) {
    const CFPreset& preset = r.presets[presetIndex];
    if (!AllocatePlane(presetMap, planes.presetMap) || !AllocatePlane(luma, planes.luma)) return kOutOfMemory;
    ClassifySingle(planes, preset, static_cast<uint8_t>(presetIndex + 1), r.minChroma, r.minLuma);
    if constexpr (kIsRecord3<Record>) {
        CutSingle(planes, r.colorRatio, r.fixedCut);
        if (planes.lowColor[kSingleMask] == 0) FreePlane(luma, planes.luma);
    }
    if (const Result specks = RemoveSpecks(planes, r.speckLimit); specks != kOk) return specks;
    if (!CopySource()) return kOutOfMemory;
    if constexpr (kIsRecord3<Record>) {
        if (planes.lowColor[kSingleMask] == 1) {
            ToneCurve knee;
            if (KneeCurve(r.kneeA, r.kneeB, r.kneeC, r.kneeGamma, knee) != kOk) return kInvalid;
            RetoneSingle(planes, knee);
        }
    } else {
        RetoneSingle(planes, FloorCurve(r.knee, r.floor, r.gamma1, r.gamma2));
    }
    FreePlane(luma, planes.luma);
    ConvertSelectedSingle(planes, preset);
    FreePlane(presetMap, planes.presetMap);
    return Finish(r);
}

template <class Record>
Result CVRX_CF::MultiPath(const Record& r) {
    NormalizeRanges(ranges);
    if (!AllocatePlane(presetMap, planes.presetMap) || !AllocatePlane(rangeMap, planes.rangeMap) ||
        !AllocatePlane(luma, planes.luma))
        return kOutOfMemory;
    ClassifyMulti(planes, ranges, r.minChroma, r.minLuma, r.presets);
    if constexpr (kIsRecord3<Record>) {
        CutMulti(planes, ranges, r.colorRatio, r.fixedCut);
        if (!AnyLowColour(planes)) FreePlane(luma, planes.luma);
    }
    if (const Result specks = RemoveSpecksMulti(planes, ranges, r.speckLimit); specks != kOk) return specks;
    if (!CopySource()) return kOutOfMemory;
    if constexpr (kIsRecord3<Record>) {
        if (AnyLowColour(planes)) {
            ToneCurve knee;
            if (KneeCurve(r.kneeA, r.kneeB, r.kneeC, r.kneeGamma, knee) != kOk) return kInvalid;
            RetoneMultiKnee(planes, knee);
        }
    } else {
        RetoneMultiFloor(planes, ranges, r);
    }
    FreePlane(luma, planes.luma);
    ConvertSelectedMulti(planes, ranges, r.presets);
    FreePlane(rangeMap, planes.rangeMap);
    FreePlane(presetMap, planes.presetMap);
    return Finish(r);
}

// Ordinary conversion of the whole copy, then the destination.
template <class Record>
Result CVRX_CF::Finish(const Record& r) {
    if (!AllocatePlane(grayOut, planes.grayOut)) return kOutOfMemory;
    ConvertAll(planes, OrdinaryWeights(r, weightSelect), tables.tone);
    FreePlane(colorCopy, planes.colorCopy);
    if (dstBitCount == kBitsBinary)
        WriteGray1(planes.grayOut, width, height, static_cast<uint8_t>(binThreshold), dstPixels, dstRowBytes);
    else
        WriteGray8(planes.grayOut, width, height, dstPixels, dstRowBytes);
    FreePlane(grayOut, planes.grayOut);
    return kOk;
}

}  // namespace vrx
