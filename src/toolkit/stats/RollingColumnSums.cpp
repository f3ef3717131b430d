// Column sums of a window of page rows (see RollingColumnSums.h).
#include "toolkit/stats/RollingColumnSums.h"

#include <algorithm>

#include "core/PageView.h"
#include "toolkit/RowLoops.h"
#include "toolkit/stats/EdgeColumns.h"

namespace vrx {

namespace {

// The row is added onto what the entries already hold, so the result is a window's sum only when
// they begin at zero.
VRX_PIXEL_LOOP void AddRow(const uint8_t* __restrict row, uint32_t width, uint32_t* __restrict sums) {
    for (size_t x = 0; x < width; ++x) sums[x] += row[x];
}

VRX_PIXEL_LOOP void AddRowWithSquares(const uint8_t* __restrict row, uint32_t width, uint32_t* __restrict sums,
                                      uint32_t* __restrict squares) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        sums[x] += p;
        squares[x] += p * p;
    }
}

// The entering and the leaving row may be the same row (a page of few rows).
VRX_PIXEL_LOOP void RollRow(const uint8_t* entering, const uint8_t* leaving, uint32_t width,
                            uint32_t* __restrict sums) {
    // A darker entering pixel makes the difference wrap, and the addition wraps it back: with a
    // sum of 300, 10 entering and 200 leaving, the entry becomes 110.
    for (size_t x = 0; x < width; ++x) sums[x] += uint32_t{entering[x]} - uint32_t{leaving[x]};
}

VRX_PIXEL_LOOP void RollRowWithSquares(const uint8_t* entering, const uint8_t* leaving, uint32_t width,
                                       uint32_t* __restrict sums, uint32_t* __restrict squares) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t in = entering[x], out = leaving[x];
        sums[x] += in - out;
        squares[x] += in * in - out * out;
    }
}

}  // namespace

RollingColumnSums::RollingColumnSums(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride, uint32_t rowRadius,
                                     uint32_t columnReach, bool withSquares)
    : width(pageWidth),
      height(pageHeight),
      stride(rowStride),
      radius(rowRadius),
      reach(columnReach),
      keepsSquares(withSquares) {}

const uint8_t* RollingColumnSums::SourceRow(int64_t y) const {
    // The clamp is done in signed 64 bits because callers pass rows above the page: with height 5,
    // y = -2 gives row 0 and y = 7 gives row 4.
    return RowAt(source, stride, static_cast<uint32_t>(std::clamp<int64_t>(y, 0, int64_t{height} - 1)));
}

bool RollingColumnSums::Start(const uint8_t* page) {
    // With height 0 the clamp in SourceRow would have an upper bound below its lower one, and with
    // width 0 there would be no edge column to repeat.
    if (page == nullptr || width == 0 || height == 0) return false;
    const size_t entries = size_t{width} + 2 * size_t{reach};
    if (!sums.Allocate(entries) || (keepsSquares && !squares.Allocate(entries))) return false;
    source = page;
    row = 0;
    uint32_t* const s = sums.get() + reach;
    // Rows past the page are counted again through SourceRow: radius 2 on a tall enough page adds
    // rows 0, 0, 0, 1, 2.
    for (int64_t dy = -int64_t{radius}; dy <= int64_t{radius}; ++dy) {
        if (keepsSquares)
            RunPixelLoop<AddRowWithSquares>(SourceRow(dy), width, s, squares.get() + reach);
        else
            RunPixelLoop<AddRow>(SourceRow(dy), width, s);
    }
    ReplicateEdges();
    return true;
}

void RollingColumnSums::Advance() {
    ++row;
    // The row number has already moved on, so with radius 2 the step to row 1 adds row 3 and
    // subtracts row -2, clamped to row 0 just as it was when added.
    const uint8_t* entering = SourceRow(int64_t{row} + radius);
    const uint8_t* leaving = SourceRow(int64_t{row} - radius - 1);
    if (keepsSquares)
        RunPixelLoop<RollRowWithSquares>(entering, leaving, width, sums.get() + reach, squares.get() + reach);
    else
        RunPixelLoop<RollRow>(entering, leaving, width, sums.get() + reach);
    // The roll changes only the page's own columns, so the copies beyond the ends still belong to
    // the previous row until this runs.
    ReplicateEdges();
}

void RollingColumnSums::ReplicateEdges() {
    ReplicateEdgeColumns(sums.get() + reach, width, reach);
    if (keepsSquares) ReplicateEdgeColumns(squares.get() + reach, width, reach);
}

}  // namespace vrx
