// Page threshold and tone curve of the AAS filter.
//
// One pass over the working rectangle counts every level (for the dark
// point) and the flat background outside the kept regions' boxes; only a
// dark background needs the light high-variance pixels, counted then in a
// second pass.  The kept boxes are marked in a bit mask; when the mask
// cannot be had, the background is counted without it and each pixel of the
// boxes' union is taken back once, which gives the same histogram.
//
// Both passes work on pieces of a row whose codes are unpacked to a byte per
// pixel (filters/base/ClassPieces.h).  In the first, the box marks are
// unpacked too, each pixel gets its bin in a histogram of 512 (its level,
// plus 256 for a background pixel) in a vectorised loop, and the bins are
// counted into four interleaved copies of that histogram, so that a row of
// equal levels does not wait on one counter.  The second needs only the
// mean of the light high-variance pixels: their count and level sum, and the
// highest code seen, are summed in a vectorised loop without a histogram.
#include <algorithm>

#include "filters/aas/AasClassSets.h"
#include "filters/aas/BoxUnionMask.h"
#include "filters/aas/CVRX_AAS.h"
#include "filters/aas/PageThresholdRules.h"
#include "filters/base/ClassPieces.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {
constexpr uint32_t kCopies = 4;    // interleaved copies of the histogram
constexpr uint32_t kBackgroundBins = kGrayLevels;  // offset of the background's bins
constexpr uint8_t kDetailedHighLight = kClassHighLight + kClassDetailOffset;

struct RectangleCounts {
    LevelCounts all = {};
    LevelCounts background = {};
};

// Bin of each pixel: its level, plus kBackgroundBins when its code is flat
// and no kept box covers it.
VRX_PIXEL_LOOP void BackgroundBins(const uint8_t* __restrict gray, const uint8_t* __restrict codes,
                                   const uint8_t* __restrict marks, size_t count, uint16_t* __restrict bins) {
    for (size_t i = 0; i < count; ++i)
        bins[i] = static_cast<uint16_t>(gray[i] | (((codes[i] == kClassFlat) & (marks[i] == 0)) * kBackgroundBins));
}

class BinCounts {
public:
    void Count(const uint16_t* bins, size_t count) {
        size_t i = 0;
        for (; i + kCopies <= count; i += kCopies)
            for (uint32_t c = 0; c < kCopies; ++c) ++copies_[c][bins[i + c]];
        for (; i < count; ++i) ++copies_[0][bins[i]];
    }

    void Into(RectangleCounts& counts) const {
        for (uint32_t level = 0; level < kGrayLevels; ++level)
            for (uint32_t c = 0; c < kCopies; ++c) {
                const uint32_t background = copies_[c][kBackgroundBins + level];
                counts.background[level] += background;
                counts.all[level] += copies_[c][level] + background;
            }
    }

private:
    uint32_t copies_[kCopies][2 * kGrayLevels] = {};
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
        BinCounts bins;
        uint8_t marks[kClassPiece] = {};
        uint16_t pieceBins[kClassPiece];
        ForEachClassPiece(*this, rect, [&](uint32_t y, uint32_t start, uint32_t from, uint32_t count,
                                           const uint8_t* codes) {
            if (masked) mask.RowMarks(y, start, std::min(kClassPiece, width - start), marks);
            const uint8_t* gray = RowAt(srcPixels, srcRowBytes, y) + start + from;
            RunPixelLoop<BackgroundBins>(gray, codes + from, marks + from, count, pieceBins);
            bins.Count(pieceBins, count);
            return true;
        });
        bins.Into(counts);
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
    uint64_t lightPixels = 0, lightSum = 0;
    const bool known =
        RectEmpty(rect) ||
        ForEachClassPiece(*this, rect, [&](uint32_t y, uint32_t start, uint32_t from, uint32_t count,
                                           const uint8_t* codes) {
            PieceSums sums;
            const uint8_t* gray = RowAt(srcPixels, srcRowBytes, y) + start + from;
            RunPixelLoop<CodeSums>(gray, codes + from, count, kClassHighLight, kDetailedHighLight, sums);
            lightPixels += sums.pixels;
            lightSum += sums.levels;
            return IsKnownClass(sums.highest);
        });
    if (!known) return kInternal;
    // The mean as a histogram's truncated mean: 0 without a pixel or a level.
    const auto lightMean = static_cast<uint8_t>(lightPixels == 0 || lightSum == 0 ? 0 : lightSum / lightPixels);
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
