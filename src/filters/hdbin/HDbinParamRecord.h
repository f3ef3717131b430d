// The two parameter records of the HD binarization, in file order: record 9,
// the main record (thresholding and region parameters), and record 5, the
// tone curve.  HDbinParamRecord and HDbinToneCurve are the decoded records
// the filter uses; the Raw forms keep what the file stores.
//
// In record 9 the radii are stepped tables; the two rows of five values at
// the end take the keys of the variance-radius table.  Two 32-bit words stand
// where the region-size and speck-area fields would be; they are read and
// not used.
#pragma once

#include <cstdint>

#include "params/RecordForm.h"

namespace vrx {

constexpr uint32_t kHDbinMainRecordIndex = 9;
constexpr uint32_t kHDbinCurveRecordIndex = 5;
constexpr int16_t kMaxWindowRadius = 10;    // larger windows overflow the 32-bit window sums
constexpr uint16_t kMaxDefaultLevel = 255;  // the level indexes 256-entry tables
constexpr uint16_t kMaxCurveLevel = 255;

template <template <class> class F>
struct HDbinMainFields {
    F<Stepped16<int16_t>> meanRadius{};
    F<Stepped16<int16_t>> varianceRadius{};
    F<Plain<uint32_t>> edgeVariance{};
    F<Reserved<int32_t>> minRegionSizeSlot{};
    F<Scaled32<10000>> edgeRatio{};
    F<Plain<uint32_t>> flatVariance{};
    F<Area32> minChildArea{};
    F<Scaled32<10000>> misfitRatio{};
    F<Plain<uint16_t>> defaultLevel{};
    F<Scaled16<1000>> mixedRatio{};
    F<Plain<uint16_t>> whiteEdgeShift{};
    F<Plain<uint16_t>> blackEdgeShift{};
    F<Reserved<int32_t>> noiseAreaSlot{};
    F<SharedKeys16<int32_t>> minRegionSize{};
    F<SharedKeys16<int32_t>> noiseArea{};
};

template <class V, template <class> class... F>
void Visit(V& v, HDbinMainFields<F>&... r) {
    v(Field("meanRadius", "radius of the local-mean window of the variance filters", 0, kMaxWindowRadius),
      r.meanRadius...);
    v(Field("varianceRadius", "radius of the local-variance window", 0, kMaxWindowRadius), r.varianceRadius...);
    v(Field("edgeVariance", "local variance of an edge pixel, before the sensitivity scaling"), r.edgeVariance...);
    v(Field("minRegionSizeSlot", "not read: the region size is the shared-keys row below"), r.minRegionSizeSlot...);
    v(Field("edgeRatio", "share of a region's histogram below its threshold", 0, 1), r.edgeRatio...);
    v(Field("flatVariance", "gray-level variance at which a flat region is varied"), r.flatVariance...);
    v(Field("minChildArea", "pixels at 600 dpi an enclosed edge region needs to lend its threshold"),
      r.minChildArea...);
    v(Field("misfitRatio", "largest share of a flat region its threshold may misplace", 0, 1), r.misfitRatio...);
    v(Field("defaultLevel", "default threshold, also the lowest background level", 0, kMaxDefaultLevel),
      r.defaultLevel...);
    v(Field("mixedRatio", "share of varied flat pixels at which the page is mixed", 0, 1), r.mixedRatio...);
    v(Field("whiteEdgeShift", "added to light-side edge pixels at output"), r.whiteEdgeShift...);
    v(Field("blackEdgeShift", "subtracted from dark-side edge pixels at output"), r.blackEdgeShift...);
    v(Field("noiseAreaSlot", "not read: the speck area is the shared-keys row below"), r.noiseAreaSlot...);
    v(Field("minRegionSize", "pixel count above which a region is large"), r.minRegionSize...);
    v(Field("noiseArea", "largest speck removed, in pixels at the scan resolution"), r.noiseArea...);
}

template <template <class> class F>
struct HDbinCurveFields {
    F<Plain<uint16_t>> curveX1{};
    F<Plain<uint16_t>> curveY1{};
    F<Plain<uint16_t>> curveX2{};
    F<Plain<uint16_t>> curveY2{};
    F<Scaled16<100>> curveGamma{};
    F<Interpolated16<uint16_t>> curveSpare{};
};

template <class V, template <class> class... F>
void Visit(V& v, HDbinCurveFields<F>&... r) {
    v(Field("curveX1", "input level of the first knot", 0, kMaxCurveLevel), r.curveX1...);
    v(Field("curveY1", "output level of the first knot", 0, kMaxCurveLevel), r.curveY1...);
    v(Field("curveX2", "input level of the second knot", 0, kMaxCurveLevel), r.curveX2...);
    v(Field("curveY2", "output level of the second knot", 0, kMaxCurveLevel), r.curveY2...);
    v(Field("curveGamma", "gamma of the middle segment"), r.curveGamma...);
    v(Field("curveSpare", "decoded, used by no stage"), r.curveSpare...);
}

using HDbinParamRecord = HDbinMainFields<Decoded>;
using HDbinParamRaw = HDbinMainFields<Raw>;
using HDbinToneCurve = HDbinCurveFields<Decoded>;
using HDbinToneCurveRaw = HDbinCurveFields<Raw>;

}  // namespace vrx
