// Re-toning and gray conversion (see CFConversion.h).
#include "filters/colorfilter/CFConversion.h"

#include <algorithm>
#include <cmath>

#include "core/SafeConvert.h"
#include "filters/colorfilter/CFChannelBlock.h"
#include "filters/colorfilter/CFMarks.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {

constexpr double kStrengthScale = 300.0;
constexpr int32_t kMostKneeOffset = 100;  // percent

// Calls visit(copy pixel, plane index) in row order for every pixel of the
// band marked in `map` (the copy's rows follow one another without gaps, so
// the copy's pixel index is the plane index less the band's first).
template <typename Visit>
void EachMarkedCopyPixel(CFPage& page, const uint8_t* map, Visit&& visit) {
    const size_t begin = page.BandBegin();
    EachMark(map, begin, page.BandEnd(), [&](size_t i) { visit(page.colorCopy + (i - begin) * kColourChannels, i); });
}

// The low byte of each weighted sum of a block of pixels.  The caller has
// made sure that no sum can leave the 32-bit range, so the plain conversion
// truncates as TruncToInt32 does.
VRX_PIXEL_LOOP void WeightedLowBytes(const uint8_t* pixels, uint32_t count, ChannelOrder order, double w0, double w1,
                                     double w2, uint8_t* low) {
    constexpr uint32_t kLowByte = 0xFF;
    ChannelBlock block;
    SpreadChannels(pixels, count, block);
    const double* r = block.Red(order);
    const double* g = block.Green();
    const double* b = block.Blue(order);
    for (uint32_t i = 0; i < count; ++i)
        low[i] = static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(r[i] * w0 + g[i] * w1 + b[i] * w2 + 0.5)) &
                                      kLowByte);
}

// True when every weighted sum of gray levels with these weights lies well
// inside the 32-bit range (false for infinite or NaN weights).
bool SumsFitInt32(const std::array<double, kChannels>& w) {
    constexpr double kLargestSum = 1.0e9;
    const double reach = (std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2])) * kWhite;
    return reach < kLargestSum;
}

void RetonePixel(const CFPage& page, uint8_t* pixel, size_t i, const ToneCurve& curve) {
    Retone(pixel, page.order, curve.level[page.luma[i]]);
}

struct Weights {
    double r, g, b;
};

// The preset's weights with the strength s applied.
Weights StrengthWeights(const CFPreset& p, double s) {
    const double a = s / -kStrengthScale;
    const double b = s * 2.0 / kStrengthScale + 1.0;
    return Weights{p.weightR * b + (p.weightG + p.weightB) * a, p.weightG * b + (p.weightR + p.weightB) * a,
                   p.weightB * b + (p.weightR + p.weightG) * a};
}

}  // namespace

void RetoneSingle(CFPage& page, const ToneCurve& curve) {
    EachMarkedCopyPixel(page, page.presetMap, [&](uint8_t* pixel, size_t i) { RetonePixel(page, pixel, i, curve); });
}

void RetoneMultiKnee(CFPage& page, const ToneCurve& curve) {
    EachMarkedCopyPixel(page, page.rangeMap, [&](uint8_t* pixel, size_t i) {
        if (page.lowColor[page.rangeMap[i]] == 1) RetonePixel(page, pixel, i, curve);
    });
}

void FloorCurvesOfPage(const CFPage& page, const PageRanges& ranges, const CFRecord4& record,
                       ToneCurve (&curves)[kMaskSlots]) {
    // Each range's offset is limited to the knee's reach before masks take
    // their means.
    double offsets[kHueRanges];
    for (uint32_t k = 0; k < kHueRanges; ++k)
        offsets[k] = std::clamp(ranges.offset[k], -kMostKneeOffset, kMostKneeOffset);
    if (ranges.overlap == 0) {
        for (uint32_t k = 0; k < kHueRanges; ++k)
            if (ranges.enabled[k]) curves[1u << k] = FloorCurveForOffset(record, offsets[k]);
    } else {
        bool occurs[kMaskSlots] = {};
        EachMark(page.rangeMap, 0, page.PixelCount(), [&](size_t i) { occurs[page.rangeMap[i]] = true; });
        for (uint32_t m = 1; m < kMaskSlots; ++m)
            if (occurs[m]) curves[m] = FloorCurveForOffset(record, MaskMean(offsets, m));
    }
}

void RetoneMultiFloor(CFPage& page, const ToneCurve (&curves)[kMaskSlots]) {
    EachMarkedCopyPixel(page, page.rangeMap,
                        [&](uint8_t* pixel, size_t i) { RetonePixel(page, pixel, i, curves[page.rangeMap[i]]); });
}

void ConvertSelectedSingle(CFPage& page, const CFPreset& p) {
    EachMarkedCopyPixel(page, page.presetMap, [&](uint8_t* pixel, size_t) {
        SetGray(pixel, WeightedGray(ReadRgb(pixel, page.order), p.weightR, p.weightG, p.weightB));
    });
}

void ConvertSelectedMulti(CFPage& page, const PageRanges& ranges, const CFPreset (&presets)[kPresets]) {
    double strengths[kHueRanges];
    for (uint32_t k = 0; k < kHueRanges; ++k) strengths[k] = ranges.strength[k];
    double s[kMaskSlots] = {};
    for (uint32_t m = 1; m < kMaskSlots; ++m) s[m] = ranges.overlap != 0 ? MaskMean(strengths, m) : 0.0;
    if (ranges.overlap == 0)
        for (uint32_t k = 0; k < kHueRanges; ++k)
            if (ranges.enabled[k]) s[1u << k] = strengths[k];

    // Weights per mask and preset, formed once.
    Weights weights[kMaskSlots][kPresets];
    for (uint32_t m = 1; m < kMaskSlots; ++m)
        for (uint32_t p = 0; p < kPresets; ++p) weights[m][p] = StrengthWeights(presets[p], s[m]);

    EachMarkedCopyPixel(page, page.rangeMap, [&](uint8_t* pixel, size_t i) {
        const uint8_t m = page.rangeMap[i];
        const uint8_t preset = page.presetMap[i];
        if (preset == 0) return;
        const Weights& w = weights[m][preset - 1];
        SetGray(pixel, WeightedGray(ReadRgb(pixel, page.order), w.r, w.g, w.b));
    });
}

void ConvertAll(CFPage& page, const std::array<double, kChannels>& w, const uint8_t (&tone)[kGrayLevels]) {
    constexpr uint32_t kLowByte = 0xFF;
    const bool inRange = SumsFitInt32(w);
    const double w0 = w[0], w1 = w[1], w2 = w[2];
    for (uint32_t y = page.bandTop; y < page.bandTop + page.bandRows; ++y) {
        uint8_t* gray = page.GrayRow(y);
        const uint8_t* row = page.CopyPixel(0, y);
        if (!inRange) {
            // Weights beyond any parameter file's reach: sums limited one by one.
            for (uint32_t x = 0; x < page.width; ++x) {
                const Rgb c = ReadRgb(row + static_cast<size_t>(x) * kColourChannels, page.order);
                const int32_t v = TruncToInt32(c.r * w0 + c.g * w1 + c.b * w2 + 0.5);
                gray[x] = tone[static_cast<uint32_t>(v) & kLowByte];
            }
            continue;
        }
        EachChannelBlock(row, page.width, [&](const uint8_t* pixels, uint32_t count, uint32_t x) {
            RunPixelLoop<WeightedLowBytes>(pixels, count, page.order, w0, w1, w2, gray + x);
            for (uint32_t i = x; i < x + count; ++i) gray[i] = tone[gray[i]];
        });
    }
}

}  // namespace vrx
