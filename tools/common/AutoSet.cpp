// The page is cut into cells of about a millimetre (dpi / 25 pixels square).
// A cell's maximum is the paper under it, its minimum the darkest ink in it,
// and its range (maximum - minimum) tells paper cells from stroke cells:
// - paper level: median of the cell maxima; paper spread: the distance from
//   the 10th to the 90th percentile of the cell maxima (shading, stains);
// - ink level: median of the minima of the stroke cells, the tenth of cells
//   with the largest range;
// - noise: the range of the quietest cells (10th percentile), which lie on
//   bare paper on any page that has some.
#include "AutoSet.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vrxtools {
namespace {

constexpr uint32_t kCellsPerInch = 25;
constexpr double kStrokeCellShare = 0.10;
constexpr double kLowPercentile = 0.10, kHighPercentile = 0.90;

// The default sets' edge variance is chosen for strokes this far below the paper.
constexpr double kReferenceContrast = 160.0;
constexpr double kNeutralSensitivity = 100.0;  // the filter's initial edge sensitivity (percent)
constexpr double kLowestSensitivity = 20.0, kHighestSensitivity = 300.0;
constexpr uint32_t kStandardSet = 1;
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

}  // namespace

PageStatistics MeasurePage(const uint8_t* gray, uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t dpi) {
    PageStatistics s;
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
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) dark += gray[size_t(y) * rowBytes + x] < middle ? 1 : 0;
    s.darkShare = double(dark) / (double(width) * double(height));
    return s;
}

BinChoice ChooseBinSet(const PageStatistics& stats) {
    BinChoice c;
    c.parameterSet = stats.noise > kRoughPaperNoise ? kRoughPaperSet : kStandardSet;
    if (stats.strokeContrast <= 0.0) return c;
    // A window across a stroke edge has a variance proportional to the square
    // of the stroke's contrast, so the edge limit follows that square.
    const double ratio = stats.strokeContrast / kReferenceContrast;
    const double sensitivity = std::clamp(kNeutralSensitivity * ratio * ratio, kLowestSensitivity, kHighestSensitivity);
    c.edgeSensitivityDown = static_cast<int32_t>(kNeutralSensitivity - std::lround(sensitivity));
    return c;
}

VRXBinOverride BinOverrideFor(const BinChoice& choice) {
    VRXBinOverride o{};
    o.length = sizeof(VRXBinOverride);
    o.edgeSensitivityDown = choice.edgeSensitivityDown;
    o.thresholdBGDown = 0;
    o.noiseLevel = 1;
    o.levelBackground = 1;
    return o;
}

}  // namespace vrxtools
