// Classification and cut levels (see CFSelection.h).
//
// Luma bytes and a screen on both limits are formed for blocks of pixels in
// vector instructions (CFScreen.h); a block with pixels that may pass then
// gets strength tests and hue estimates, also in vector instructions
// (CFHueBlock.h), and its marks from the estimates.  Only the few pixels
// that either block flags are looked at one by one, with the exact double
// expressions.
#include "filters/colorfilter/CFSelection.h"

#include <algorithm>

#include "core/PixelLimits.h"
#include "core/SafeConvert.h"
#include "filters/colorfilter/CFChannelBlock.h"
#include "filters/colorfilter/CFHueBlock.h"
#include "filters/colorfilter/CFMarks.h"
#include "filters/colorfilter/CFScreen.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {

using Histogram = uint32_t[kGrayLevels];

// Stores every pixel's luma byte and calls visitBlock(lanes, count, index
// of the first pixel) in row order for every block that may hold strong
// pixels, then visitPixel(hue, index) for each of its flagged pixels that
// the exact tests find strong.  The lanes' hues are good for range tests in
// single precision (CFHueBlock.h); flagged lanes are not strong there.
//
// A block is screened first only after a block without candidates: where
// colour is everywhere (tinted paper) the screen would pass nearly every
// block, and the hue block gives the same luma bytes itself.
template <typename VisitBlock, typename VisitPixel>
void EachStrongBlock(CFPage& page, uint16_t minChroma, uint16_t minLuma, VisitBlock&& visitBlock,
                     VisitPixel&& visitPixel) {
    const ScreenLimits screenLimits = ScreenLimits::Of(minChroma, minLuma);
    const BlockLimits blockLimits = BlockLimits::Of(minChroma, minLuma);
    const StrengthLimits strengthLimits = StrengthLimits::Of(minChroma, minLuma);
    uint8_t mayPass[kChannelBlock];
    HueLanes lanes;
    bool busy = false;  // the last block held candidates
    for (uint32_t y = 0; y < page.height; ++y) {
        const size_t rowStart = page.PlaneIndex(0, y);
        EachChannelBlock(page.SourcePixel(0, y), page.width, [&](const uint8_t* pixels, uint32_t count, uint32_t x) {
            uint8_t* luma = page.luma + rowStart + x;
            const auto exactTies = [&] {
                EachMark(lanes.tie, 0, count, [&](size_t i) {
                    luma[i] = LumaByte(Luminance(ReadRgb(pixels + i * kColourChannels, page.order)));
                });
            };
            if (!busy) {
                RunPixelLoop<ScreenBlock>(pixels, count, page.order, screenLimits, luma, mayPass, lanes.tie);
                if (!AnyMark(mayPass, 0, count)) return exactTies();
            }
            HueOfBlock(pixels, count, page.order, blockLimits, lanes, luma);
            exactTies();
            busy = AnyMark(lanes.strong, 0, count) || AnyMark(lanes.flagged, 0, count);
            visitBlock(lanes, count, rowStart + x);
            EachMark(lanes.flagged, 0, count, [&](size_t i) {
                const uint8_t* pixel = pixels + i * kColourChannels;
                if (ExactStrength(pixel, page.order, strengthLimits))
                    visitPixel(Hue(Difference(pixel, ReadRgb(pixel, page.order))), rowStart + x + i);
            });
        });
    }
}

// The multi-range bounds in single precision; a disabled range gets bounds
// that hold no hue.
struct RangeBounds {
    float from[kHueRanges], to[kHueRanges];
    float presetFrom[kPresets], presetTo[kPresets];
};

// The range mask of every strong lane and, where it is not 0, the first
// preset holding its hue (1 + its index, 0 for none); 0 and 0 elsewhere.
VRX_PIXEL_LOOP void MarkRangesBlock(const HueLanes& lanes, uint32_t count, const RangeBounds& bounds,
                                    uint8_t* rangeMap, uint8_t* presetMap) {
    for (uint32_t i = 0; i < count; ++i) {
        const float h = lanes.hue[i];
        uint32_t mask = 0;
        for (uint32_t k = 0; k < kHueRanges; ++k)
            mask |= static_cast<uint32_t>(HueInRange(h, bounds.from[k], bounds.to[k])) << k;
        mask *= lanes.strong[i];
        // In arithmetic rather than choices, so that the loop vectorises.
        uint32_t preset = 0;
        for (uint32_t p = 0; p < kPresets; ++p)
            preset += static_cast<uint32_t>(preset == 0) *
                      static_cast<uint32_t>(HueInRange(h, bounds.presetFrom[p], bounds.presetTo[p])) * (p + 1);
        rangeMap[i] = static_cast<uint8_t>(mask);
        presetMap[i] = static_cast<uint8_t>(static_cast<uint32_t>(mask != 0) * preset);
    }
}

// Marks the strong lanes whose hue lies in [from, to] (or as h + 360).
VRX_PIXEL_LOOP void MarkBlock(const HueLanes& lanes, uint32_t count, float from, float to, uint8_t value,
                              uint8_t* map) {
    for (uint32_t i = 0; i < count; ++i)
        map[i] = static_cast<uint8_t>((lanes.strong[i] & HueInRange(lanes.hue[i], from, to)) * value);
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
    // Bounds reach single precision exactly near the hues (whole numbers
    // below 2^24); farther ones keep their side of every hue.
    const float fromF = static_cast<float>(preset.hueFrom);
    const float toF = static_cast<float>(preset.hueTo);
    // The blocks visited start with a map of 0s; each lane gets its mark or 0.
    EachStrongBlock(
        page, minChroma, minLuma,
        [&](const HueLanes& lanes, uint32_t count, size_t first) {
            RunPixelLoop<MarkBlock>(lanes, count, fromF, toF, presetValue, page.presetMap + first);
        },
        [&](double hue, size_t i) {
            if (HueInRange(hue, from, to)) page.presetMap[i] = presetValue;
        });
}

void ClassifyMulti(CFPage& page, const PageRanges& ranges, uint16_t minChroma, uint16_t minLuma,
                   const CFPreset (&presets)[kPresets]) {
    double from[kHueRanges], to[kHueRanges];
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        from[k] = static_cast<double>(ranges.from[k]);
        to[k] = static_cast<double>(ranges.to[k]);
    }
    const auto mark = [&](double hue, size_t i) {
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
    };
    // Bounds in single precision as for a single preset; the blocks visited
    // start with maps of 0s, and each lane gets its marks or 0s.
    RangeBounds bounds;
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        const bool enabled = ranges.enabled[k] != 0;
        bounds.from[k] = enabled ? static_cast<float>(ranges.from[k]) : 1.0f;
        bounds.to[k] = enabled ? static_cast<float>(ranges.to[k]) : 0.0f;
    }
    for (uint32_t p = 0; p < kPresets; ++p) {
        bounds.presetFrom[p] = static_cast<float>(presets[p].hueFrom);
        bounds.presetTo[p] = static_cast<float>(presets[p].hueTo);
    }
    EachStrongBlock(
        page, minChroma, minLuma,
        [&](const HueLanes& lanes, uint32_t count, size_t first) {
            RunPixelLoop<MarkRangesBlock>(lanes, count, bounds, page.rangeMap + first, page.presetMap + first);
        },
        mark);
}

void CutSingle(CFPage& page, double colorRatio, uint16_t fixedCut) {
    Histogram h = {};
    size_t n = 0;
    const size_t pixels = page.PixelCount();
    EachMark(page.presetMap, 0, pixels, [&](size_t i) {
        ++h[page.luma[i]];
        ++n;
    });
    const AutoCut automatic = CutOfHistogram(h, n, pixels, colorRatio);
    page.lowColor[kSingleMask] = automatic.enough ? 0 : 1;
    const int32_t cut = automatic.enough ? automatic.level : (fixedCut & kWhite);
    EachMark(page.presetMap, 0, pixels, [&](size_t i) {
        if (page.luma[i] >= cut) page.presetMap[i] = 0;
    });
}

void CutMulti(CFPage& page, const PageRanges& ranges, double colorRatio, uint16_t fixedCut) {
    const size_t pixels = page.PixelCount();
    // One pass gives every range its histogram.
    Histogram h[kHueRanges] = {};
    size_t n[kHueRanges] = {};
    EachMark(page.rangeMap, 0, pixels, [&](size_t i) {
        const uint8_t m = page.rangeMap[i];
        for (uint32_t k = 0; k < kHueRanges; ++k)
            if (ranges.InMask(m, k)) {
                ++h[k][page.luma[i]];
                ++n[k];
            }
    });
    uint8_t low[kHueRanges] = {};
    double cut[kHueRanges] = {};
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        if (!ranges.enabled[k]) continue;
        const AutoCut automatic = CutOfHistogram(h[k], n[k], pixels, colorRatio);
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
    EachMark(page.rangeMap, 0, pixels, [&](size_t i) {
        if (page.luma[i] >= maskCut[page.rangeMap[i]]) {
            page.rangeMap[i] = 0;
            page.presetMap[i] = 0;
        }
    });
}

}  // namespace vrx
