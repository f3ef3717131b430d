// Column sums of a window of page rows, rolled down the page.
//
// For the current page row y and every column x, the sum of the gray values
// over rows y - r .. y + r (rows above and below the page repeat its first
// and last row) and, on request, the sum of their squares.  Moving to the
// next row adds the row that enters the window and subtracts the one that
// leaves it, so a pass over the page reads every row twice and stores one
// row of sums, which stays in the first-level cache, instead of rolling
// summed-area tables.  The arithmetic is modulo 2^32 and every true sum is
// far below 2^32 (at most 21 * 255^2 for r <= 10), so the differences give
// the sums exactly.  Each row of sums repeats its first and last column
// `reach` times beyond its ends (EdgeColumns.h), so a window of columns
// x - reach .. x + reach is the plain sum of its column sums at every x.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WorkBuffer.h"

namespace vrx {

class RollingColumnSums {
public:
    RollingColumnSums(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride, uint32_t rowRadius,
                      uint32_t columnReach, bool withSquares);
    RollingColumnSums(const RollingColumnSums&) = delete;
    RollingColumnSums& operator=(const RollingColumnSums&) = delete;

    // Allocates the rows of sums and fills them for page row 0 of `source`;
    // false when a buffer cannot be had.
    bool Start(const uint8_t* source);
    // Moves the window down to the next page row.
    void Advance();

    // Entry x is column x of the current row; entries -reach .. -1 and
    // width .. width + reach - 1 repeat the edge columns.
    const uint32_t* Sums() const { return sums.get() + reach; }
    // The same for the squares; only when made withSquares.
    const uint32_t* Squares() const { return squares.get() + reach; }

private:
    const uint8_t* SourceRow(int64_t y) const;
    void ReplicateEdges();

    uint32_t width;
    uint32_t height;
    size_t stride;
    uint32_t radius;
    uint32_t reach;
    bool keepsSquares;
    const uint8_t* source = nullptr;  // page row 0; not owned
    uint32_t row = 0;                 // the page row the sums are centred on
    WorkBuffer<uint32_t> sums;
    WorkBuffer<uint32_t> squares;
};

}  // namespace vrx
