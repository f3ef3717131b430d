// Group statistics, threshold and treatment, in the order the decision is
// made.  Shares are compared in double precision as products of the share
// and the pixel count; the histogram rises are signed 64-bit.
#include "filters/aas/GroupDecision.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vrx {

namespace {
// Turns the pixel counts of one group into statistics, a threshold level and a treatment, keeping
// no state between calls. ReadGroupStatistics comes first, because both later decisions take its
// result and expect it to describe the same GroupMeasure. GroupThresholdOf averages two levels or
// walks the light histogram, while GroupTreatmentOf settles small groups by one share and sums
// signed scores for the rest, with CountPeaks as one input.
constexpr double kLowTail = 0.025;   // the spread ignores 2.5 % at each end
constexpr double kHighTail = 0.975;
constexpr uint8_t kNoLightThreshold = 128;

constexpr uint32_t kCoarseBins = 32;
constexpr uint32_t kLevelsPerBin = 8;
constexpr int64_t kDominantPercent = 35;  // a bin holding more than 35 % of the group...
constexpr int64_t kDominantDivisor = 8;   // ...counts an eighth towards the needed prominence
constexpr int64_t kPeakWeightScale = 128;
constexpr uint32_t kPeakReach = 2;        // peaks are measured against the bins two away

constexpr uint32_t kPercent = 100;
constexpr uint32_t kFlatModeFactor = 50;    // mode below 2 % of the group
constexpr uint32_t kSpreadModeFactor = 25;  // mode below 4 %
constexpr uint8_t kManyPeaks = 4;

constexpr int16_t kScoreFlatMode = -5;
constexpr int16_t kScoreSpreadMode = -1;
constexpr int16_t kScoreStart = 5;
constexpr int16_t kScoreNoPeak = -5;
// Rows follow the share of high-variance pixels, columns the flat share among the remaining
// pixels. Three bounds give the indices 0 to 3, so the table must keep four entries each way.
constexpr int16_t kHighShareScore[4][4] = {
    {0, 1, 2, 3},
    {1, 2, 4, 5},
    {3, 5, 7, 9},
    {10, 10, 10, 10},
};
constexpr int16_t kMediumShareScore[3] = {-1, -2, -5};
constexpr int16_t kLightMeanScore[3] = {1, 2, 3};
constexpr int16_t kDarkMeanScore[3] = {-1, -2, -5};
constexpr int16_t kScoreMeanBelowMode = 1;
constexpr uint8_t kNarrowSpread = 126;
constexpr int16_t kScoreNarrowSpread = 1;
constexpr uint8_t kWideSpread = 180;
constexpr int32_t kSkewedMedian = 45;
constexpr int16_t kScoreWideSkewed = 7;
constexpr int32_t kCentredMedian = 3;
constexpr int16_t kScoreCentred = -2;

// Index of the first bound (each times `scale`) that `value` stays below;
// the number of bounds when it stays below none.
template <size_t kBounds>
int FirstBandBelow(double value, double scale, const double (&bounds)[kBounds]) {
    for (size_t i = 0; i < kBounds; ++i)
        if (value < bounds[i] * scale) return static_cast<int>(i);
    return static_cast<int>(kBounds);
}

double LightFraction(const GroupMeasure& m, const AASParamRecord& c) {
    const double r = static_cast<double>(m.lightPixels) / static_cast<double>(m.pixels);
    // With equal ratio bounds one of the two early returns takes effect, so the interpolation
    // below does not divide by zero. A ratio halfway between the bounds gives the mean of the two
    // percentiles.
    if (r <= c.lightRatioLow) return c.percentileLow;
    if (r >= c.lightRatioHigh) return c.percentileHigh;
    return c.percentileLow +
           (r - c.lightRatioLow) * (c.percentileHigh - c.percentileLow) / (c.lightRatioHigh - c.lightRatioLow);
}

int16_t HighShareScore(const GroupMeasure& m, const AASParamRecord& p) {
    const double n = static_cast<double>(m.pixels);
    const double high = static_cast<double>(m.highPixels);
    if (!(high >= p.highShare1 * n)) return 0;
    // When every pixel is high-variance, rest is 0, no scaled bound exceeds the flat count and the
    // column is 3.
    const double rest = static_cast<double>(m.pixels - m.highPixels);
    const double highBands[] = {p.highShare2, p.highShare3, p.highShare4};
    const double flatBands[] = {p.flatShare1, p.flatShare2, p.flatShare3};
    const int row = FirstBandBelow(high, n, highBands);
    const int column = FirstBandBelow(static_cast<double>(m.flatPixels), rest, flatBands);
    return kHighShareScore[row][column];
}

int16_t MediumShareScore(const GroupMeasure& m, const AASParamRecord& p) {
    const double n = static_cast<double>(m.pixels);
    const double medium = static_cast<double>(m.mediumPixels);
    if (!(medium >= p.mediumShare1 * n)) return 0;
    const double bands[] = {p.mediumShare2, p.mediumShare3};
    return kMediumShareScore[FirstBandBelow(medium, n, bands)];
}

int16_t BrightnessScore(uint8_t mean, const AASParamRecord& p) {
    // Light bounds are tested first and so win if the ranges overlap; a mean from darkMean3 up to
    // just below lightMean1 scores 0.
    if (p.lightMean1 <= mean) {
        if (mean < p.lightMean2) return kLightMeanScore[0];
        if (mean < p.lightMean3) return kLightMeanScore[1];
        return kLightMeanScore[2];
    }
    if (mean < p.darkMean3) {
        if (mean >= p.darkMean2) return kDarkMeanScore[0];
        if (mean >= p.darkMean1) return kDarkMeanScore[1];
        return kDarkMeanScore[2];
    }
    return 0;
}
}  // namespace

GroupStatistics ReadGroupStatistics(const GroupMeasure& m) {
    GroupStatistics s;
    const double n = static_cast<double>(m.pixels);
    const double lo = std::ceil(kLowTail * n);
    const double hi = std::floor(kHighTail * n);
    s.median = LevelReaching(m.levels, m.pixels / 2);
    s.mean = TruncatedMean(m.levels);
    s.mode = ModeLevel(m.levels);
    s.modeCount = m.levels[s.mode];
    uint64_t running = 0;
    for (uint32_t count : m.levels) {
        running += count;
        const double c = static_cast<double>(running);
        // Empty levels count too while the running count stays inside the bounds. For 1000 pixels
        // these are 25 and 975; if all lie on one level, the count jumps from 0 to 1000 and the
        // spread is 0.
        if (lo <= c && c <= hi) ++s.spread;
    }
    return s;
}

uint8_t GroupThresholdOf(const GroupMeasure& m, const GroupStatistics& s, uint8_t pageThreshold,
                         const AASParamRecord& p) {
    if (s.spread <= static_cast<uint8_t>(p.spreadLimit)) return static_cast<uint8_t>((pageThreshold + s.mean) / 2);
    if (m.lightPixels == 0) return kNoLightThreshold;
    const double target = std::floor(static_cast<double>(m.lightPixels) * LightFraction(m, p));
    uint64_t running = 0;
    for (uint32_t level = 0; level < kGrayLevels; ++level) {
        running += m.light[level];
        // The strict comparison skips empty levels when target is 0. With 200 light pixels and a
        // fraction of 0.1, target is 20 and the level holding the 21st pixel is returned.
        if (static_cast<double>(running) > target) return static_cast<uint8_t>(level);
    }
    return 0;
}

uint8_t CountPeaks(const LevelCounts& levels, uint32_t pixels, const AASParamRecord& p) {
    int64_t bins[kCoarseBins] = {};
    for (uint32_t level = 0; level < kGrayLevels; ++level) bins[level / kLevelsPerBin] += levels[level];
    int64_t rise[kCoarseBins];
    rise[0] = bins[0];
    for (uint32_t k = 1; k < kCoarseBins; ++k) rise[k] = bins[k] - bins[k - 1];

    int64_t top = std::max<int64_t>(0, *std::max_element(bins, bins + kCoarseBins));
    // A dominant bin would otherwise set a bar that hides smaller peaks. For 1000 pixels and a top
    // of 400, 35000 < 40000 lowers top to 50, so a peakWeight of 64 needs 25 instead of 200.
    if (static_cast<int64_t>(pixels) * kDominantPercent < top * kPercent) top /= kDominantDivisor;
    const int64_t need = p.peakWeight * top / kPeakWeightScale;

    uint8_t peaks = 0;
    for (uint32_t k = 0; k < kCoarseBins; ++k) {
        // Both changes must be strict, so bins of 10, 40, 40, 10 hold no summit. The first bin is
        // measured from zero, and the last needs no fall after it.
        const bool summit = rise[k] > 0 && (k + 1 == kCoarseBins || rise[k + 1] < 0);
        if (!summit) continue;
        int64_t prominence = 0;
        if (k < kPeakReach) {
            prominence = bins[k] - bins[k + kPeakReach];
        } else if (k + kPeakReach >= kCoarseBins) {
            prominence = bins[k] - bins[k - kPeakReach];
        } else {
            const double raised = p.peakRatio * static_cast<double>(bins[k]);
            if (!(raised >= static_cast<double>(bins[k + kPeakReach]) &&
                  raised >= static_cast<double>(bins[k - kPeakReach])))
                continue;
            prominence = bins[k] - (bins[k - kPeakReach] + bins[k + kPeakReach]) / 2;
        }
        if (prominence >= need) ++peaks;
    }
    return peaks;
}

GroupTreatment GroupTreatmentOf(const GroupMeasure& m, const GroupStatistics& s, const AASParamRecord& p) {
    if (m.pixels < p.minGroupPixels) {
        // Cross-multiplying avoids a division, so an empty group here compares 0 with 0 and gets
        // kTreatThreshold. With highGroupPercent at 30, 200 pixels need 60 high-variance ones.
        const uint32_t highShare = m.highPixels * kPercent;
        const uint32_t needed = static_cast<uint32_t>(p.highGroupPercent) * m.pixels;
        return highShare >= needed ? kTreatThreshold : kTreatMixed;
    }
    const uint8_t peaks = CountPeaks(m.levels, m.pixels, p);
    const uint64_t n = m.pixels;
    int16_t score = 0;
    // Of 10000 pixels, a mode count of 199 scores -5, 200 to 399 scores -1, and 400 or more
    // reaches the peak test. Many peaks therefore end the scoring only when the mode holds at
    // least 4 %.
    if (n > uint64_t{kFlatModeFactor} * s.modeCount) {
        score = kScoreFlatMode;
    } else if (n > uint64_t{kSpreadModeFactor} * s.modeCount) {
        score = kScoreSpreadMode;
    } else if (peaks >= kManyPeaks) {
        return kTreatMixed;
    } else {
        score = kScoreStart;
    }
    if (peaks == 0) score += kScoreNoPeak;
    score += HighShareScore(m, p);
    score += MediumShareScore(m, p);
    if (s.mean < s.mode) score += kScoreMeanBelowMode;
    score += BrightnessScore(s.mean, p);
    const int32_t medianGap = std::abs(static_cast<int32_t>(s.mean) - s.median);
    // A mean of 180 and a median of 230 give a gap of 50, which adds 7 only from a spread of 180
    // up; spreads of 126 to 179 add nothing here.
    if (s.spread < kNarrowSpread) {
        score += kScoreNarrowSpread;
    } else if (s.spread >= kWideSpread && medianGap >= kSkewedMedian) {
        score += kScoreWideSkewed;
    }
    if (medianGap < kCentredMedian) score += kScoreCentred;

    if (score >= p.thresholdScore) return kTreatThreshold;
    if (score >= p.mixedScore) return kTreatMixed;
    return kTreatDiffuse;
}

}  // namespace vrx
