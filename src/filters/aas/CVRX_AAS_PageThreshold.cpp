// Page threshold and tone curve of the AAS filter.
//
// One pass over the working rectangle counts every level (for the dark
// point), the flat background outside the kept regions' boxes, and the light
// high-variance pixels (for a dark background).  The kept boxes are marked
// in a bit mask; when the mask cannot be had, the background is counted
// without it and each pixel of the boxes' union is taken back once, which
// gives the same histogram.
#include <algorithm>

#include "filters/aas/AasClassSets.h"
#include "filters/aas/BoxUnionMask.h"
#include "filters/aas/CVRX_AAS.h"
#include "filters/aas/PageThresholdRules.h"

namespace vrx {

namespace {
struct RectangleCounts {
    LevelCounts all = {};
    LevelCounts background = {};
    LevelCounts lightHigh = {};
    bool unknownCode = false;
};

bool RectEmpty(const ScanRect& r) { return r.left > r.right || r.top > r.bottom; }

uint64_t RectArea(const ScanRect& r) {
    if (RectEmpty(r)) return 0;
    return (static_cast<uint64_t>(r.right) - r.left + 1) * (static_cast<uint64_t>(r.bottom) - r.top + 1);
}

// The part of `box` inside `r`; false when nothing is.
bool Clip(const RegionRecord& box, const ScanRect& r, RegionRecord& clipped) {
    clipped = box;
    clipped.left = std::max(box.left, r.left);
    clipped.top = std::max(box.top, r.top);
    clipped.right = std::min(box.right, r.right);
    clipped.bottom = std::min(box.bottom, r.bottom);
    return clipped.left <= clipped.right && clipped.top <= clipped.bottom;
}
}  // namespace

Result CVRX_AAS::EstimatePageThreshold() {
    const ScanRect& rect = scanRect;
    BoxUnionMask mask;
    const bool masked = keptCount > 0 && mask.Allocate(width, height);
    if (masked)
        for (uint32_t i = 0; i < keptCount; ++i) mask.Mark(keptRegions[i]);

    RectangleCounts counts;
    if (!RectEmpty(rect)) {
        for (uint32_t y = rect.top; y <= rect.bottom; ++y) {
            const uint8_t* gray = RowAt(srcPixels, srcRowBytes, y);
            const uint8_t* classes = ClassRow(y);
            for (uint32_t x = rect.left; x <= rect.right; ++x) {
                const uint8_t level = gray[x];
                const uint8_t code = ClassInRow(classes, x);
                ++counts.all[level];
                if (code == kClassFlat && !(masked && mask.Marked(x, y))) ++counts.background[level];
                if (!IsKnownClass(code)) {
                    counts.unknownCode = true;
                } else if (SetsOf(code) & kSetHighLight) {
                    ++counts.lightHigh[level];
                }
            }
        }
    }
    if (keptCount > 0 && !masked) {
        // Each pixel of the boxes' union is taken back for the last box that covers it.
        for (uint32_t i = 0; i < keptCount; ++i) {
            RegionRecord box;
            if (!Clip(keptRegions[i], rect, box)) continue;
            for (uint32_t y = box.top; y <= box.bottom; ++y)
                for (uint32_t x = box.left; x <= box.right; ++x) {
                    if (ClassAt(x, y) != kClassFlat) continue;
                    bool later = false;
                    for (uint32_t j = i + 1; j < keptCount && !later; ++j) later = keptRegions[j].Contains(x, y);
                    if (!later) --counts.background[GrayAt(x, y)];
                }
        }
    }

    darkPoint = DarkPointOf(counts.all, RectArea(rect));
    const uint8_t mean = TruncatedMean(counts.background);
    const uint8_t candidate = BackgroundCandidate(counts.background, aasParams.backgroundOffset);
    pageThreshold = candidate;
    if (aasParams.backgroundMeanLimit <= static_cast<int16_t>(mean)) return kOk;

    // A dark background: light detail brighter than it sets the threshold.
    if (counts.unknownCode) return kInternal;
    const uint8_t lightMean = TruncatedMean(counts.lightHigh);
    if (mean < lightMean) {
        nextGroupLabel = 0;
        pageThreshold = DarkBackgroundThreshold(mean, lightMean);
    }
    return kOk;
}

Result CVRX_AAS::BuildToneCurve(int32_t brightness, int32_t contrast) {
    BuildAasToneCurve(darkPoint, pageThreshold, brightness, contrast, toneCurve);
    return kOk;
}

}  // namespace vrx
