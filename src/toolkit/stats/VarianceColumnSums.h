// Column sums of the variance filters' two windows, rolled down the page.
//
// For the current page row y and every column x: the sum of the gray values
// and of their squares over rows y - v .. y + v (the variance window) and
// the sum of the values over rows y - m .. y + m (the mean window; the
// variance window's own sums when m = v).  Rows above and below the page
// repeat its first and last row.  Moving to the next row adds the rows that
// enter the windows and subtracts those that leave them, in one loop over
// the row, so a pass reads every page row a few times and keeps three rows
// of sums, which stay in the first-level cache.  The sums of values are
// 16-bit and those of squares 32-bit, the arithmetic modulo 2^16 and 2^32,
// and every true sum lies below that (at most 21 * 255 and 21 * 255^2 for
// radii up to kMaxColumnRadius), so the differences give the sums exactly.  Each row of sums
// repeats its first and last column as many times as its window's radius
// beyond its ends, so the sum over a window's columns
// x - r .. x + r is the plain sum of its column sums at every x.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WorkBuffer.h"

namespace vrx {

constexpr uint32_t kMaxColumnRadius = 128;  // (2r + 1) * 255 fits 16 bits

class VarianceColumnSums {
public:
    // Both radii at most kMaxColumnRadius.
    VarianceColumnSums(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride, uint32_t varianceRadius,
                       uint32_t meanRadius);
    VarianceColumnSums(const VarianceColumnSums&) = delete;
    VarianceColumnSums& operator=(const VarianceColumnSums&) = delete;

    // Allocates the rows of sums and fills them for page row 0 of `source`;
    // false when a buffer cannot be had or a radius is too large.
    bool Start(const uint8_t* source);
    // Moves both windows down to the next page row.
    void Advance();

    // Entry x is column x of the current row; the entries reach the
    // window's radius past either end.
    const uint16_t* Sums() const { return sums.get() + varianceRadius; }
    const uint32_t* Squares() const { return squares.get() + varianceRadius; }
    const uint16_t* MeanSums() const { return OneWindow() ? Sums() : meanSums.get() + meanRadius; }

private:
    bool OneWindow() const { return meanRadius == varianceRadius; }
    const uint8_t* SourceRow(int64_t y) const;
    void ReplicateEdges();

    uint32_t width;
    uint32_t height;
    size_t stride;
    uint32_t varianceRadius;
    uint32_t meanRadius;
    const uint8_t* source = nullptr;  // page row 0; not owned
    uint32_t row = 0;                 // the page row the windows are centred on
    WorkBuffer<uint16_t> sums;
    WorkBuffer<uint32_t> squares;
    WorkBuffer<uint16_t> meanSums;    // only when the radii differ
};

}  // namespace vrx
