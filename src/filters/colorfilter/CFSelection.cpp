// Classification and cut levels (see CFSelection.h).
//
// Luminance is formed for every pixel; the colour differences only when
// the luminance passes, and the hue (an arc tangent) only when the chroma
// passes too, which leaves dark text and gray paper cheap.
#include "filters/colorfilter/CFSelection.h"

#include <algorithm>

#include "core/PixelLimits.h"
#include "core/SafeConvert.h"

namespace vrx {

namespace {

using Histogram = uint32_t[kGrayLevels];

// Calls visit(pixel, y, index) for every pixel in row order, after storing
// its luma byte.
template <typename Visit>
void EachPixelWithLuma(CFPage& page, Visit&& visit) {
    for (uint32_t y = 0; y < page.height; ++y) {
        const uint8_t* pixel = page.SourcePixel(0, y);
        size_t i = page.PlaneIndex(0, y);
        for (uint32_t x = 0; x < page.width; ++x, pixel += kColourChannels, ++i) {
            const Rgb c = ReadRgb(pixel, page.order);
            const double luminance = Luminance(c);
            page.luma[i] = LumaByte(luminance);
            visit(pixel, c, luminance, i);
        }
    }
}

// The hue of a pixel that passes both limits, or a negative value.
inline double HueIfStrong(const uint8_t* pixel, const Rgb& c, double luminance, uint16_t minChroma,
                          uint16_t minLuma) {
    constexpr double kNoHue = -1.0;
    if (!(luminance > minLuma)) return kNoHue;
    const ColourDifference d = Difference(pixel, c);
    if (!(Chroma(d) > minChroma)) return kNoHue;
    return Hue(d);
}

struct AutoCut {
    int32_t level;
    bool enough;
};

// The automatic cut of a histogram of n marked pixels, when they are at
// least `colorRatio` of the page.
AutoCut CutOfHistogram(const Histogram& h, size_t n, size_t pixels, double colorRatio) {
    if (!(static_cast<double>(n) / static_cast<double>(pixels) >= colorRatio)) return AutoCut{0, false};
    int32_t top = kWhite;
    for (int32_t v = kWhite; v >= kBlack; --v)
        if (h[v] > 0) {
            top = v;
            break;
        }
    int32_t peak = kBlack;
    for (int32_t v = kBlack; v <= kWhite; ++v)
        if (h[v] > h[peak]) peak = v;
    return AutoCut{ClampGray(2 * peak - top), true};
}

}  // namespace

void ClassifySingle(CFPage& page, const CFPreset& preset, uint8_t presetValue, uint16_t minChroma,
                    uint16_t minLuma) {
    const double from = preset.hueFrom;
    const double to = preset.hueTo;
    EachPixelWithLuma(page, [&](const uint8_t* pixel, const Rgb& c, double luminance, size_t i) {
        const double hue = HueIfStrong(pixel, c, luminance, minChroma, minLuma);
        if (hue >= 0.0 && HueInRange(hue, from, to)) page.presetMap[i] = presetValue;
    });
}

void ClassifyMulti(CFPage& page, const PageRanges& ranges, uint16_t minChroma, uint16_t minLuma,
                   const CFPreset (&presets)[kPresets]) {
    double from[kHueRanges], to[kHueRanges];
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        from[k] = static_cast<double>(ranges.from[k]);
        to[k] = static_cast<double>(ranges.to[k]);
    }
    EachPixelWithLuma(page, [&](const uint8_t* pixel, const Rgb& c, double luminance, size_t i) {
        const double hue = HueIfStrong(pixel, c, luminance, minChroma, minLuma);
        if (hue < 0.0) return;
        uint8_t mask = 0;
        for (uint32_t k = 0; k < kHueRanges; ++k)
            if (ranges.enabled[k] && HueInRange(hue, from[k], to[k])) mask |= static_cast<uint8_t>(1u << k);
        page.rangeMap[i] = mask;
        if (mask == 0) return;
        for (uint32_t p = 0; p < kPresets; ++p)
            if (HueInRange(hue, presets[p].hueFrom, presets[p].hueTo)) {
                page.presetMap[i] = static_cast<uint8_t>(p + 1);
                break;
            }
    });
}

void CutSingle(CFPage& page, double colorRatio, uint16_t fixedCut) {
    Histogram h = {};
    size_t n = 0;
    const size_t pixels = page.PixelCount();
    for (size_t i = 0; i < pixels; ++i)
        if (page.presetMap[i] != 0) {
            ++h[page.luma[i]];
            ++n;
        }
    const AutoCut automatic = CutOfHistogram(h, n, pixels, colorRatio);
    page.lowColor[kSingleMask] = automatic.enough ? 0 : 1;
    const int32_t cut = automatic.enough ? automatic.level : (fixedCut & kWhite);
    for (size_t i = 0; i < pixels; ++i)
        if (page.presetMap[i] != 0 && page.luma[i] >= cut) page.presetMap[i] = 0;
}

void CutMulti(CFPage& page, const PageRanges& ranges, double colorRatio, uint16_t fixedCut) {
    const size_t pixels = page.PixelCount();
    uint8_t low[kHueRanges] = {};
    double cut[kHueRanges] = {};
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        if (!ranges.enabled[k]) continue;
        Histogram h = {};
        size_t n = 0;
        const uint8_t bit = static_cast<uint8_t>(1u << k);
        for (size_t i = 0; i < pixels; ++i)
            if ((page.rangeMap[i] & bit) != 0) {
                ++h[page.luma[i]];
                ++n;
            }
        const AutoCut automatic = CutOfHistogram(h, n, pixels, colorRatio);
        low[k] = automatic.enough ? 0 : 1;
        const int64_t base = automatic.enough ? automatic.level : fixedCut;
        cut[k] = ClampGray(base + ranges.offset[k]);
    }

    int32_t maskCut[kMaskSlots] = {};
    for (uint32_t m = 1; m < kMaskSlots; ++m) page.lowColor[m] = 0;
    if (ranges.overlap == 0) {
        for (uint32_t k = 0; k < kHueRanges; ++k)
            if (ranges.enabled[k]) {
                page.lowColor[1u << k] = low[k];
                maskCut[1u << k] = static_cast<int32_t>(cut[k]);
            }
    } else {
        for (uint32_t m = 1; m < kMaskSlots; ++m) {
            if (!ranges.MaskEnabled(m)) continue;
            bool allLow = true;
            for (uint32_t k = 0; k < kHueRanges; ++k)
                if (ranges.InMask(m, k) && low[k] == 0) allLow = false;
            page.lowColor[m] = allLow ? 1 : 0;
            maskCut[m] = TruncToInt32(MaskMean(cut, m) + 0.5);
        }
    }
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t m = page.rangeMap[i];
        if (m != 0 && page.luma[i] >= maskCut[m]) {
            page.rangeMap[i] = 0;
            page.presetMap[i] = 0;
        }
    }
}

}  // namespace vrx
