// Background levelling: cells, flatness weights and their application.
//
// At 200, 300 and 600 dpi the weights are interpolated block by block
// between four cell centres, the row weights once per row; the blocks
// continue the blend outwards beyond the outermost centres.  At any other
// resolution each pixel is interpolated on its own and the last cell width
// of columns and rows is left as it is.
#include "filters/hdbin/LevelBackground.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "filters/hdbin/BackgroundLevel.h"
#include "platform/CountedHeap.h"
#include "platform/WorkBuffer.h"

namespace vrx {

namespace {
constexpr uint32_t kCellsPerInch = 25;
constexpr int kFlatContrast = 32;      // cells up to this contrast are flat (weight 255)
constexpr int kBusyContrast = 64;      // from this contrast on the weight is 127
constexpr int kWeightSlope = 4;
constexpr int kBusyWeight = 127;
constexpr int kFullWeight = 255;
constexpr uint64_t kMinBackgroundShare = 64;  // of 255: cells needed as background samples

struct Cells {
    uint32_t size;    // f: pixels per cell side
    uint32_t across;  // W'
    uint32_t down;    // H'
    WorkBuffer<uint8_t> weight;
    uint8_t at(uint32_t cx, uint32_t cy) const { return weight[static_cast<size_t>(cy) * across + cx]; }
};

uint8_t ContrastWeight(int contrast) {
    if (contrast <= kFlatContrast) return kFullWeight;
    if (contrast < kBusyContrast) return static_cast<uint8_t>(kFullWeight - kWeightSlope * (contrast - kFlatContrast));
    return kBusyWeight;
}

// Step 1: weights of all cells and the quadrant histograms of their maxima.
// Each row of cells is reduced first column by column over its f rows (a
// loop over whole rows that the compiler vectorizes), then cell by cell.
void MeasureCells(const GrayPage& page, uint8_t m, Cells& cells, LevelHistogram (&quadrants)[kQuadrants]) {
    const uint32_t f = cells.size;
    const uint32_t covered = cells.across * f;
    const uint32_t halfX = std::max<uint32_t>((cells.across + 1) / 2, 1);
    const uint32_t halfY = std::max<uint32_t>((cells.down + 1) / 2, 1);
    CountedVector<uint8_t> columnMin(covered), columnMax(covered);
    for (uint32_t cy = 0; cy < cells.down; ++cy) {
        std::fill(columnMin.begin(), columnMin.end(), kWhite);
        std::fill(columnMax.begin(), columnMax.end(), 0);
        for (uint32_t y = cy * f; y < cy * f + f; ++y) {
            const uint8_t* row = page.pixels + static_cast<size_t>(y) * page.rowBytes;
            for (uint32_t x = 0; x < covered; ++x) {
                columnMin[x] = std::min(columnMin[x], row[x]);
                columnMax[x] = std::max(columnMax[x], row[x]);
            }
        }
        for (uint32_t cx = 0; cx < cells.across; ++cx) {
            const auto from = static_cast<ptrdiff_t>(cx * f), to = from + static_cast<ptrdiff_t>(f);
            const uint8_t mn = *std::min_element(columnMin.begin() + from, columnMin.begin() + to);
            const uint8_t mx = *std::max_element(columnMax.begin() + from, columnMax.begin() + to);
            cells.weight[static_cast<size_t>(cy) * cells.across + cx] = ContrastWeight(mx - mn);
            if (mx >= m && mx <= kBrightestCounted) ++quadrants[cx / halfX + 2 * (cy / halfY)][mx];
        }
    }
}

// The result of every (weight, level) pair: the levelled value blended with
// the original by weight w, then the tone table.  Built once per page, so
// that each pixel costs one lookup after its weight.
class Blend {
public:
    Blend(const uint8_t (&levelling)[kLevelCount], const uint8_t (&tone)[kGrayLevels]) : table_(kLevelCount * kLevelCount) {
        for (uint32_t w = 0; w < kLevelCount; ++w)
            for (uint32_t v = 0; v < kLevelCount; ++v)
                table_[w * kLevelCount + v] = tone[((levelling[v] * w + (kFullWeight - w) * v) / kFullWeight) % kLevelCount];
    }
    const uint8_t* ForWeight(uint32_t w) const { return table_.data() + w * kLevelCount; }
    uint8_t operator()(uint8_t v, uint32_t w) const { return table_[w * kLevelCount + v]; }

private:
    CountedVector<uint8_t> table_;
};

// Block interpolation between the centres of cells (cx, cy) .. (cx+1, cy+1)
// for cell size S, rows r0..r1-1 and columns c0..c1-1 relative to the block.
// Offsets stay below 3 S, so the sums fit in 32 bits.
template <int S>
void LevelBlock(const GrayPage& page, const Cells& cells, const Blend& blend, uint32_t cx, uint32_t cy,
                int r0, int r1, int c0, int c1) {
    constexpr int hs = S / 2;
    constexpr uint32_t kArea = S * S;
    const int c00 = cells.at(cx, cy), c01 = cells.at(cx + 1, cy);
    const int c10 = cells.at(cx, cy + 1), c11 = cells.at(cx + 1, cy + 1);
    uint8_t* block = page.pixels + static_cast<size_t>(cy) * S * page.rowBytes + static_cast<size_t>(cx) * S;

    // Inside the page the weights along each axis sum to S, so equal corners
    // give that weight everywhere in the block.
    const bool interior = r0 == hs && r1 == hs + S && c0 == hs && c1 == hs + S;
    if (interior && c00 == c01 && c00 == c10 && c00 == c11) {
        const uint8_t* lut = blend.ForWeight(static_cast<uint32_t>(c00));
        for (int r = r0; r < r1; ++r) {
            uint8_t* row = block + static_cast<size_t>(r) * page.rowBytes;
            for (int c = c0; c < c1; ++c) row[c] = lut[row[c]];
        }
        return;
    }
    // The weights of one block row first (a loop the compiler vectorizes),
    // then the blend.  c1 - c0 stays below 3 S.
    uint16_t weights[3 * S];
    for (int r = r0; r < r1; ++r) {
        const int wy1 = std::max(0, hs + S - r), wy2 = std::max(0, r - hs);
        const int left = wy1 * c00 + wy2 * c10;
        const int right = wy1 * c01 + wy2 * c11;
        for (int c = c0; c < c1; ++c) {
            const int wx1 = hs + S - c;  // negative beyond the last centre
            const int wx2 = std::max(0, c - hs);
            // A negative numerator takes the full weight: as unsigned it
            // exceeds 2^31, so its quotient is limited to the full weight too
            // (and an unsigned division by the constant area is cheaper).
            const uint32_t numerator = static_cast<uint32_t>(wx2 * right + wx1 * left);
            weights[c - c0] = static_cast<uint16_t>(std::min<uint32_t>(numerator / kArea, kFullWeight));
        }
        uint8_t* row = block + static_cast<size_t>(r) * page.rowBytes;
        for (int c = c0; c < c1; ++c) row[c] = blend(row[c], weights[c - c0]);
    }
}

template <int S>
void LevelByBlocks(const GrayPage& page, const Cells& cells, const Blend& blend) {
    if (cells.across < 2 || cells.down < 2) return;
    constexpr int hs = S / 2;
    const uint32_t lastX = cells.across - 2, lastY = cells.down - 2;
    for (uint32_t cy = 0; cy <= lastY; ++cy) {
        const int r0 = cy == 0 ? 0 : hs;
        const int r1 = cy == lastY ? static_cast<int>(page.height - S * lastY) : hs + S;
        for (uint32_t cx = 0; cx <= lastX; ++cx) {
            const int c0 = cx == 0 ? 0 : hs;
            const int c1 = cx == lastX ? static_cast<int>(page.width - S * lastX) : hs + S;
            LevelBlock<S>(page, cells, blend, cx, cy, r0, r1, c0, c1);
        }
    }
}

// Interpolation along one axis for the per-pixel path: the cells on either
// side of a position and their weights.  The cell indices are limited to the
// cell map, which the last columns and rows would otherwise pass when the
// page's remainder exceeds half a cell.
struct AxisWeights {
    uint32_t cell0, cell1;
    int64_t w1, w2;
};

AxisWeights Axis(int64_t position, int64_t f, int64_t lastCell) {
    const int64_t cell = (position - f / 2) / f;  // truncates toward zero: 0 for the first cells
    const int64_t centre = f * cell + f / 2;
    return AxisWeights{static_cast<uint32_t>(std::min(cell, lastCell)), static_cast<uint32_t>(std::min(cell + 1, lastCell)),
                       std::max<int64_t>(0, centre + f - position), std::max<int64_t>(0, position - centre)};
}

void LevelByPixels(const GrayPage& page, const Cells& cells, const Blend& blend) {
    const int64_t f = cells.size;
    const int64_t lastCx = static_cast<int64_t>(cells.across) - 1, lastCy = static_cast<int64_t>(cells.down) - 1;
    for (int64_t y = 0; y + f < page.height; ++y) {
        const AxisWeights ay = Axis(y, f, lastCy);
        uint8_t* row = page.pixels + static_cast<size_t>(y) * page.rowBytes;
        for (int64_t x = 0; x + f < page.width; ++x) {
            const AxisWeights ax = Axis(x, f, lastCx);
            const uint64_t numerator = static_cast<uint64_t>(
                (cells.at(ax.cell1, ay.cell1) * ax.w2 + cells.at(ax.cell0, ay.cell1) * ax.w1) * ay.w2 +
                (cells.at(ax.cell1, ay.cell0) * ax.w2 + cells.at(ax.cell0, ay.cell0) * ax.w1) * ay.w1);
            const uint64_t denominator = static_cast<uint64_t>((ax.w1 + ax.w2) * (ay.w1 + ay.w2));
            const uint32_t w = static_cast<uint32_t>(std::min<uint64_t>(numerator / denominator, kFullWeight));
            row[x] = blend(row[x], w);
        }
    }
}
}  // namespace

bool LevelBackground(const GrayPage& page, uint32_t resolution, uint8_t m, const uint8_t (&toneTable)[kGrayLevels]) {
    Cells cells;
    cells.size = resolution > kCellsPerInch ? resolution / kCellsPerInch : 1;
    cells.across = page.width / cells.size;
    cells.down = page.height / cells.size;
    // A page narrower or lower than one cell has no background sample.
    if (cells.across == 0 || cells.down == 0) return true;
    if (!cells.weight.Allocate(static_cast<size_t>(cells.across) * cells.down)) return false;

    LevelHistogram quadrants[kQuadrants] = {};
    MeasureCells(page, m, cells, quadrants);
    uint64_t counted = 0;
    for (const LevelHistogram& h : quadrants)
        for (uint32_t n : h) counted += n;
    if (counted <= static_cast<uint64_t>(cells.across) * cells.down * kMinBackgroundShare / kFullWeight) return true;

    const uint8_t background = PageBackground(quadrants, m);
    uint8_t levelling[kLevelCount];
    BuildLevellingTable(background, BackgroundSpread(quadrants, background), m, levelling);

    const Blend blend(levelling, toneTable);
    switch (resolution) {
        case 200: LevelByBlocks<200 / kCellsPerInch>(page, cells, blend); break;
        case 300: LevelByBlocks<300 / kCellsPerInch>(page, cells, blend); break;
        case 600: LevelByBlocks<600 / kCellsPerInch>(page, cells, blend); break;
        default: LevelByPixels(page, cells, blend); break;
    }
    return true;
}

}  // namespace vrx
