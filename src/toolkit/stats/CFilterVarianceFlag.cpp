// Edge flags from local variance (see CFilterVarianceFlag.h).
//
// FlagByExtremes needs, for each busy interior pixel, the maximum and the
// weighted minimum of its 7 x 7 reference window, the weight of a pixel being
// wr * wc / 4096 for its row and column distance from the centre.  Because
// floor(a * wc / 4096) rises with a, the weighted minimum of a column is the
// column's minimum of p * wr scaled once by the column weight; so each column
// is reduced to (max p, min p * wr) once, and a run of consecutive busy
// pixels shifts these seven column summaries by one and reads only the new
// column.
#include "toolkit/stats/CFilterVarianceFlag.h"

#include <algorithm>
#include <cstddef>

#include "toolkit/stats/CVarianceRowPass.h"

namespace vrx {

namespace {
constexpr int32_t kReach = 3;                 // the extremes window is 7 x 7
constexpr int32_t kSpan = 2 * kReach + 1;
constexpr uint32_t kWeights[kReach + 1] = {64, 65, 67, 69};  // by distance 0..3
constexpr uint32_t kWeightShift = 12;         // wr * wc / 4096
constexpr uint32_t kLargestGray = 255;

// Maximum and row-weighted minimum of one column of the window.
struct ColumnSummary {
    uint32_t largest;
    uint32_t weightedLeast;  // min over rows of p * wr
};

ColumnSummary SummariseColumn(const uint8_t* const* windowRows, int32_t x) {
    ColumnSummary summary{0, ~uint32_t{0}};
    for (int32_t dy = -kReach; dy <= kReach; ++dy) {
        const uint32_t p = windowRows[dy + kReach][x];
        summary.largest = std::max(summary.largest, p);
        summary.weightedLeast = std::min(summary.weightedLeast, p * kWeights[dy < 0 ? -dy : dy]);
    }
    return summary;
}

// Seven column summaries around the current centre, oldest (leftmost) first.
class ExtremesWindow {
public:
    // Centres the window on column x, reusing the previous columns when the
    // previous centre was x - 1.
    void CentreOn(const uint8_t* const* windowRows, int32_t x) {
        if (x == centre + 1) {
            std::copy(columns + 1, columns + kSpan, columns);
            columns[kSpan - 1] = SummariseColumn(windowRows, x + kReach);
        } else {
            for (int32_t k = 0; k < kSpan; ++k) columns[k] = SummariseColumn(windowRows, x - kReach + k);
        }
        centre = x;
    }
    void Forget() { centre = kNoCentre; }

    uint32_t Largest() const {
        uint32_t largest = 0;
        for (const ColumnSummary& c : columns) largest = std::max(largest, c.largest);
        return largest;
    }
    // min over the window of p * wr * wc / 4096, values above 255 taken as 255.
    uint32_t WeightedLeast() const {
        uint32_t least = kLargestGray;
        for (int32_t k = 0; k < kSpan; ++k) {
            const int32_t dx = k - kReach;
            const uint32_t weighted = (columns[k].weightedLeast * kWeights[dx < 0 ? -dx : dx]) >> kWeightShift;
            least = std::min(least, weighted);
        }
        return least;
    }

private:
    static constexpr int32_t kNoCentre = -2;
    ColumnSummary columns[kSpan] = {};
    int32_t centre = kNoCentre;
};

inline uint8_t SideOfEdge(int32_t g, int32_t hi, int32_t lo) {
    return hi - g > g - lo ? kFlagDark : kFlagLight;
}
}  // namespace

CFilterVarianceFlag::CFilterVarianceFlag(uint32_t pageWidth, uint32_t pageHeight, uint32_t rowStride,
                                         uint32_t meanWindowRadius, uint32_t varianceWindowRadius,
                                         uint32_t busyVarianceLimit)
    : vFilter(pageWidth, pageHeight, rowStride),
      border(std::max(meanWindowRadius, varianceWindowRadius)),
      meanRadius(meanWindowRadius),
      varianceRadius(varianceWindowRadius),
      varianceLimit(busyVarianceLimit) {}

CFilterVarianceFlag::~CFilterVarianceFlag() = default;

bool CFilterVarianceFlag::Apply(const uint8_t* source, uint8_t* flags) const {
    return FlagByMean(source, flags);
}

bool CFilterVarianceFlag::FlagByMean(const uint8_t* source, uint8_t* flags) const {
    CVarianceRowPass pass(*this, source);
    if (!pass.Start()) return false;
    const uint32_t side = 2 * meanRadius + 1;
    const uint32_t meanPixels = side * side;
    for (uint32_t y = 0; y < height; ++y) {
        pass.ComputeRow(true);
        const uint8_t* sourceRow = source + static_cast<size_t>(y) * stride;
        uint8_t* flagRow = flags + static_cast<size_t>(y) * width;
        const uint32_t* variances = pass.Variances();
        const uint32_t* meanSums = pass.MeanSums();
        for (uint32_t x = 0; x < width; ++x) {
            if (variances[x] < pass.BusyLimit())
                flagRow[x] = kFlagFlat;
            else
                flagRow[x] = uint32_t{sourceRow[x]} * meanPixels > meanSums[x] ? kFlagLight : kFlagDark;
        }
        if (y + 1 < height) pass.Advance();
    }
    return true;
}

bool CFilterVarianceFlag::FlagByExtremes(const uint8_t* source, const uint8_t* reference,
                                         uint8_t* flags) const {
    CVarianceRowPass pass(*this, source);
    if (!pass.Start()) return false;
    const int32_t w = static_cast<int32_t>(width);
    const int32_t h = static_cast<int32_t>(height);
    const uint8_t* windowRows[kSpan] = {};
    ExtremesWindow extremes;
    for (int32_t y = 0; y < h; ++y) {
        pass.ComputeRow(false);
        const uint8_t* referenceRow = reference + static_cast<size_t>(y) * width;
        uint8_t* flagRow = flags + static_cast<size_t>(y) * width;
        const uint32_t* variances = pass.Variances();
        const bool interiorRow = y >= kReach && y < h - kReach;
        if (interiorRow)
            for (int32_t k = 0; k < kSpan; ++k)
                windowRows[k] = reference + static_cast<size_t>(y - kReach + k) * width;
        extremes.Forget();
        for (int32_t x = 0; x < w; ++x) {
            if (variances[x] < pass.BusyLimit()) {
                flagRow[x] = kFlagFlat;
                continue;
            }
            const int32_t g = referenceRow[x];
            if (interiorRow && x >= kReach && x < w - kReach) {
                extremes.CentreOn(windowRows, x);
                flagRow[x] = SideOfEdge(g, static_cast<int32_t>(extremes.Largest()),
                                        static_cast<int32_t>(extremes.WeightedLeast()));
            } else {
                // Near the border the window is taken as the full gray range.
                flagRow[x] = SideOfEdge(g, kLargestGray, 0);
            }
        }
        if (y + 1 < h) pass.Advance();
    }
    return true;
}

void CFilterVarianceFlag::RowSums(const uint32_t* top, const uint32_t* bottom, uint32_t* out,
                                  uint32_t side) const {
    for (uint32_t x = 0; x < width; ++x) out[x] = bottom[x + side] - bottom[x] - top[x + side] + top[x];
}

void CFilterVarianceFlag::RowVariances(const uint32_t* sumTop, const uint32_t* sumBottom,
                                       const uint32_t* squareTop, const uint32_t* squareBottom,
                                       uint32_t* sumOut, uint32_t* varianceOut, uint32_t side) const {
    const uint32_t pixels = side * side;
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t s = sumBottom[x + side] - sumBottom[x] - sumTop[x + side] + sumTop[x];
        const uint32_t q = squareBottom[x + side] - squareBottom[x] - squareTop[x + side] + squareTop[x];
        sumOut[x] = s;
        varianceOut[x] = q * pixels - s * s;
    }
}

}  // namespace vrx
