// The parameter block of the page analysis base, in file order.  It is the
// front of the AAS record, which the parameter reader's ReadCommonRecord
// reads; BaseParamBlock is the decoded block the base works from,
// BaseParamRaw keeps what the file stores.  Fields 1 to 14 steer the
// analysis; the rest are carried for the AAS filter.
//
// A record that begins with this block derives its declaration from
// BaseParamFields<F> and lists the block with VisitBaseParams before its
// own fields, so the block is declared here alone.
#pragma once

#include <cstdint>

#include "params/RecordForm.h"

namespace vrx {

constexpr int16_t kLastVarianceWindow = 2;  // 0 = 3x3, 1 = 5x5, 2 = 7x7
constexpr int16_t kCorePercentMin = 0;      // a core box stays inside its region
constexpr int16_t kCorePercentMax = 100;

template <template <class> class F>
struct BaseParamFields {
    F<Stepped16<int16_t>> varianceWindow{};
    F<Plain<uint32_t>> detailVariance{};
    F<Plain<uint32_t>> highVariance{};
    F<Plain<uint32_t>> lowVariance{};
    F<Plain<int16_t>> lineContrast{};
    F<Plain<int16_t>> lineCurveMin{};
    F<Plain<int16_t>> lineCurveMax{};
    F<Interpolated16<uint16_t>> frameSkip{};
    F<Plain<uint16_t>> darkLimit{};
    F<Plain<uint16_t>> lightLimit{};
    F<Interpolated16<int16_t>> frameMargin{};
    F<Plain<uint16_t>> frameDarkLevel{};
    F<Interpolated16<uint16_t>> regionSkip{};
    F<Interpolated32<uint32_t>> minRegionArea{};
    F<Plain<int16_t>> backgroundMeanLimit{};
    F<Plain<int16_t>> corePercent{};
    F<Plain<uint16_t>> spreadLimit{};
    F<Scaled16<100>> lightRatioLow{};
    F<Scaled16<100>> lightRatioHigh{};
    F<Interpolated16<double, 100>> percentileLow{};
    F<Interpolated16<double, 100>> percentileHigh{};
    F<Plain<uint16_t>> whiteShift{};
    F<Plain<uint16_t>> blackShift{};
};

// The block's fields of one or more records that begin with it.
template <class V, template <class> class... F>
void VisitBaseParams(V& v, BaseParamFields<F>&... r) {
    v(Field("varianceWindow", "window whose variance selects the detailed codes", 0, kLastVarianceWindow),
      r.varianceWindow...);
    v(Field("detailVariance", "variance at the selected window at which a pixel is detailed"), r.detailVariance...);
    v(Field("highVariance", "variance all three windows must reach for the high-variance codes"),
      r.highVariance...);
    v(Field("lowVariance", "variance below which, in any window, a pixel counts as flat"), r.lowVariance...);
    v(Field("lineContrast", "smallest three-line second difference of a line pixel"), r.lineContrast...);
    v(Field("lineCurveMin", "lower bound of the centre second difference across a line"), r.lineCurveMin...);
    v(Field("lineCurveMax", "upper bound of the centre second difference across a line"), r.lineCurveMax...);
    v(Field("frameSkip", "frame search samples are frameSkip + 1 pixels apart"), r.frameSkip...);
    v(Field("darkLimit", "level at or below which a non-black pixel is frame foreground"), r.darkLimit...);
    v(Field("lightLimit", "level at or above which a non-white pixel is frame foreground"), r.lightLimit...);
    v(Field("frameMargin", "pixels by which the frame or page shrinks to the working rectangle"),
      r.frameMargin...);
    v(Field("frameDarkLevel", "level at or below which frame-edge pixels are dark"), r.frameDarkLevel...);
    v(Field("regionSkip", "region search samples are regionSkip + 1 pixels apart"), r.regionSkip...);
    v(Field("minRegionArea", "bounding-box area below which a region is discarded as small"), r.minRegionArea...);
    v(Field("backgroundMeanLimit", "page-threshold switch of the AAS filter"), r.backgroundMeanLimit...);
    v(Field("corePercent", "share of a region's width and height its core box keeps, in percent", kCorePercentMin,
            kCorePercentMax),
      r.corePercent...);
    v(Field("spreadLimit", "gray-level spread above which a group's threshold is a percentile"), r.spreadLimit...);
    v(Field("lightRatioLow", "light share at or below which the low percentile applies"), r.lightRatioLow...);
    v(Field("lightRatioHigh", "light share at or above which the high percentile applies"), r.lightRatioHigh...);
    v(Field("percentileLow", "low percentile, as a fraction"), r.percentileLow...);
    v(Field("percentileHigh", "high percentile, as a fraction"), r.percentileHigh...);
    v(Field("whiteShift", "raises a light high-variance pixel before thresholding"), r.whiteShift...);
    v(Field("blackShift", "lowers a dark high-variance pixel before thresholding"), r.blackShift...);
}

template <class V, template <class> class... F>
void Visit(V& v, BaseParamFields<F>&... r) {
    VisitBaseParams(v, r...);
}

using BaseParamBlock = BaseParamFields<Decoded>;
using BaseParamRaw = BaseParamFields<Raw>;

}  // namespace vrx
