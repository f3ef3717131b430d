// The page is cut into cells of about a millimetre (dpi / 25 pixels square).
// A cell's maximum is the paper under it, its minimum the darkest ink in it,
// and its range (maximum - minimum) tells paper cells from stroke cells:
// - paper level: median of the cell maxima; paper spread: the distance from
//   the 10th to the 90th percentile of the cell maxima (shading, stains);
// - ink level: median of the minima of the stroke cells, the tenth of cells
//   with the largest range;
// - noise: the range of the quietest cells (10th percentile), which lie on
//   bare paper on any page that has some;
// - stroke width: the median length of the rows' runs of pixels darker than
//   the middle between ink and paper (rules and shadows make few long runs,
//   glyphs many short ones).
#include "AutoSet.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vrxtools {
namespace {

constexpr uint32_t kCellsPerInch = 25;
constexpr double kStrokeCellShare = 0.10;
constexpr double kLowPercentile = 0.10, kHighPercentile = 0.90;

// The default sets' edge variance suits strokes this far below the paper:
// set 2 (light or faded originals) is set 1 for strokes of lower contrast.
constexpr double kReferenceContrast = 160.0;
constexpr double kFadedReferenceContrast = 95.0;
// Strokes below this contrast on clean paper count as light or faded.
constexpr double kFadedContrast = 120.0;
constexpr double kNeutralSensitivity = 100.0;  // the filter's initial edge sensitivity (percent)
// A clean stroke edge's window variance grows with the square of its
// contrast; the sensitivity follows a steeper power because the faint
// structure beside strong strokes (bleed-through, stains, halos) grows with
// their contrast too, while faint strokes need the lowest limit.  Measured
// on the DIBCO pages: from about 2.2 to 2.7 every page stays within 2 points
// of Otsu's F-measure, 2 leaves bleed-through the size of strokes.
constexpr double kSensitivityExponent = 2.5;
constexpr double kLowestSensitivity = 20.0, kHighestSensitivity = 300.0;
// The default sets' own speck area at 600 dpi (scaled by (dpi / 600)^2), the
// filter's extra area per noise level at 600 dpi, and the highest level used.
constexpr double kSetSpeckArea600 = 24.0;
constexpr double kSpeckShareOfStrokeSquare = 0.5;
constexpr double kSpeckStep600 = 10.0;
constexpr int32_t kHighestNoiseLevel = 41;
constexpr double kAreaDpi = 600.0;
constexpr uint32_t kLongestRun = 255;  // longer dark runs are counted as this long

constexpr uint32_t kStandardSet = 1;
constexpr uint32_t kFadedSet = 2;
constexpr uint32_t kRoughPaperSet = 3;  // stained, textured or shaded paper
// Gray-level range within a cell of bare paper above which the paper counts
// as rough: stains, bleed-through, fibres and shading give even the quietest
// cells a wide range, clean paper and sensor noise a narrow one.
constexpr double kRoughPaperNoise = 28.0;

double Percentile(std::vector<uint8_t> values, double share) {
    if (values.empty()) return 0.0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * double(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// The noise level whose extra speck area brings the set's own up to half the
// area of a square as wide as the page's strokes: heavy strokes come with
// larger specks (bleed-through fragments, dirt), print with dots about that
// square's size (the dot of an i, a full stop) that must stay.
int32_t NoiseLevelFor(const PageStatistics& stats) {
    if (stats.dpi == 0) return 1;
    const double scale = (double(stats.dpi) / kAreaDpi) * (double(stats.dpi) / kAreaDpi);
    const double wanted = kSpeckShareOfStrokeSquare * stats.strokeWidth * stats.strokeWidth;
    const double extra = wanted - kSetSpeckArea600 * scale;
    if (extra <= 0.0) return 1;
    const double levels = std::ceil(extra / (kSpeckStep600 * scale));
    return static_cast<int32_t>(std::min<double>(kHighestNoiseLevel, 1.0 + levels));
}

// The index at which the counts' running sum first reaches half their total.
double MedianIndex(const std::vector<uint64_t>& counts) {
    uint64_t total = 0;
    for (uint64_t n : counts) total += n;
    if (total == 0) return 0.0;
    uint64_t sum = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        sum += counts[i];
        if (2 * sum >= total) return double(i);
    }
    return double(counts.size() - 1);
}

}  // namespace

PageStatistics MeasurePage(const uint8_t* gray, uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t dpi) {
    PageStatistics s;
    s.dpi = dpi;
    const uint32_t cell = std::max<uint32_t>(1, dpi / kCellsPerInch);
    const uint32_t across = width / cell, down = height / cell;
    if (gray == nullptr || across == 0 || down == 0) return s;
    std::vector<uint8_t> maxima, minima, ranges;
    maxima.reserve(size_t(across) * down);
    for (uint32_t cy = 0; cy < down; ++cy)
        for (uint32_t cx = 0; cx < across; ++cx) {
            uint8_t lo = 255, hi = 0;
            for (uint32_t y = cy * cell; y < (cy + 1) * cell; ++y) {
                const uint8_t* row = gray + size_t(y) * rowBytes + size_t(cx) * cell;
                for (uint32_t x = 0; x < cell; ++x) {
                    lo = std::min(lo, row[x]);
                    hi = std::max(hi, row[x]);
                }
            }
            maxima.push_back(hi);
            minima.push_back(lo);
            ranges.push_back(static_cast<uint8_t>(hi - lo));
        }
    s.paperLevel = Percentile(maxima, 0.5);
    s.paperSpread = Percentile(maxima, kHighPercentile) - Percentile(maxima, kLowPercentile);
    s.noise = Percentile(ranges, kLowPercentile);
    const double strokeRange = Percentile(ranges, 1.0 - kStrokeCellShare);
    std::vector<uint8_t> strokeMinima;
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i] >= strokeRange) strokeMinima.push_back(minima[i]);
    s.inkLevel = Percentile(strokeMinima, 0.5);
    s.strokeContrast = s.paperLevel - s.inkLevel;
    const double middle = (s.paperLevel + s.inkLevel) / 2.0;
    uint64_t dark = 0;
    std::vector<uint64_t> runLengths(kLongestRun + 1, 0);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t run = 0;
        for (uint32_t x = 0; x <= width; ++x) {
            const bool isDark = x < width && gray[size_t(y) * rowBytes + x] < middle;
            if (isDark) {
                ++dark;
                ++run;
            } else if (run > 0) {
                ++runLengths[std::min(run, kLongestRun)];
                run = 0;
            }
        }
    }
    s.darkShare = double(dark) / (double(width) * double(height));
    s.strokeWidth = MedianIndex(runLengths);
    return s;
}

BinChoice ChooseBinSet(const PageStatistics& stats) {
    BinChoice c;
    if (stats.strokeContrast <= 0.0) return c;  // nothing measured: set 1 as it stands
    double reference = kReferenceContrast;
    if (stats.noise > kRoughPaperNoise) {
        c.parameterSet = kRoughPaperSet;
    } else if (stats.strokeContrast < kFadedContrast) {
        c.parameterSet = kFadedSet;
        reference = kFadedReferenceContrast;
    } else {
        c.parameterSet = kStandardSet;
    }
    // The edge limit follows the stroke contrast (see kSensitivityExponent).
    const double ratio = stats.strokeContrast / reference;
    const double sensitivity = std::clamp(kNeutralSensitivity * std::pow(ratio, kSensitivityExponent),
                                          kLowestSensitivity, kHighestSensitivity);
    c.edgeSensitivityDown = static_cast<int32_t>(kNeutralSensitivity - std::lround(sensitivity));
    c.noiseLevel = NoiseLevelFor(stats);
    return c;
}

VRXBinOverride BinOverrideFor(const BinChoice& choice) {
    VRXBinOverride o{};
    o.length = sizeof(VRXBinOverride);
    o.edgeSensitivityDown = choice.edgeSensitivityDown;
    o.thresholdBGDown = 0;
    o.noiseLevel = choice.noiseLevel;
    o.levelBackground = 1;
    return o;
}

}  // namespace vrxtools
