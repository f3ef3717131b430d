// Re-toning and gray conversion (see CFConversion.h).
#include "filters/colorfilter/CFConversion.h"

#include <algorithm>

#include "core/SafeConvert.h"

namespace vrx {

namespace {

constexpr double kStrengthScale = 300.0;
constexpr int32_t kMostKneeOffset = 100;  // percent

// Calls visit(copy pixel, plane index) for every pixel in row order.
template <typename Visit>
void EachCopyPixel(CFPage& page, Visit&& visit) {
    for (uint32_t y = 0; y < page.height; ++y) {
        uint8_t* pixel = page.CopyPixel(0, y);
        size_t i = page.PlaneIndex(0, y);
        for (uint32_t x = 0; x < page.width; ++x, pixel += kColourChannels, ++i) visit(pixel, i);
    }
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
    EachCopyPixel(page, [&](uint8_t* pixel, size_t i) {
        if (page.presetMap[i] != 0) RetonePixel(page, pixel, i, curve);
    });
}

void RetoneMultiKnee(CFPage& page, const ToneCurve& curve) {
    EachCopyPixel(page, [&](uint8_t* pixel, size_t i) {
        const uint8_t m = page.rangeMap[i];
        if (m != 0 && page.lowColor[m] == 1) RetonePixel(page, pixel, i, curve);
    });
}

void RetoneMultiFloor(CFPage& page, const PageRanges& ranges, const CFRecord4& record) {
    // Each range's offset is limited to the knee's reach before masks take
    // their means.
    double offsets[kHueRanges];
    for (uint32_t k = 0; k < kHueRanges; ++k)
        offsets[k] = std::clamp(ranges.offset[k], -kMostKneeOffset, kMostKneeOffset);
    ToneCurve curves[kMaskSlots];
    if (ranges.overlap == 0) {
        for (uint32_t k = 0; k < kHueRanges; ++k)
            if (ranges.enabled[k]) curves[1u << k] = FloorCurveForOffset(record, offsets[k]);
    } else {
        bool occurs[kMaskSlots] = {};
        const size_t pixels = page.PixelCount();
        for (size_t i = 0; i < pixels; ++i) occurs[page.rangeMap[i]] = true;
        for (uint32_t m = 1; m < kMaskSlots; ++m)
            if (occurs[m]) curves[m] = FloorCurveForOffset(record, MaskMean(offsets, m));
    }
    EachCopyPixel(page, [&](uint8_t* pixel, size_t i) {
        const uint8_t m = page.rangeMap[i];
        if (m != 0) RetonePixel(page, pixel, i, curves[m]);
    });
}

void ConvertSelectedSingle(CFPage& page, const CFPreset& p) {
    EachCopyPixel(page, [&](uint8_t* pixel, size_t i) {
        if (page.presetMap[i] != 0)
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

    EachCopyPixel(page, [&](uint8_t* pixel, size_t i) {
        const uint8_t m = page.rangeMap[i];
        const uint8_t preset = page.presetMap[i];
        if (m == 0 || preset == 0) return;
        const Weights& w = weights[m][preset - 1];
        SetGray(pixel, WeightedGray(ReadRgb(pixel, page.order), w.r, w.g, w.b));
    });
}

void ConvertAll(CFPage& page, const std::array<double, kChannels>& w, const uint8_t (&tone)[kGrayLevels]) {
    constexpr uint32_t kLowByte = 0xFF;
    EachCopyPixel(page, [&](uint8_t* pixel, size_t i) {
        const Rgb c = ReadRgb(pixel, page.order);
        const int32_t v = TruncToInt32(c.r * w[0] + c.g * w[1] + c.b * w[2] + 0.5);
        page.grayOut[i] = tone[static_cast<uint32_t>(v) & kLowByte];
    });
}

}  // namespace vrx
