// Column sums of the 3-, 5- and 7-row windows around a page row.
//
// For the current row y and every column of a piece of the row, each
// window's sum of gray levels and of their squares over its rows (y - r to
// y + r for reach r, rows clamped to the page) is formed afresh from the
// seven source rows, the smaller windows' sums being the inner part of the
// larger ones.  Each row of column sums carries the kWindowReach columns on
// either side of the piece, repeating the page's first or last column beyond
// its edges, so that a window's sum at column x is the plain sum of its
// 2r + 1 neighbouring column sums.  A piece is at most kPieceColumns wide,
// so that its sums stay in the processor's first-level cache between being
// written and being read.  Every value is an exact integer, so the window
// sums equal those of any other arrangement of the same pixels; a column
// sum of gray levels is at most 7 x 255 and is kept in 16 bits, and so is
// a window's sum of them (at most 49 x 255).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrx {

constexpr uint32_t kWindowReach = 3;  // rows and columns on each side of the 7x7 window's centre
constexpr uint32_t kWindowRows = 2 * kWindowReach + 1;
constexpr uint32_t kWindowCount = kWindowReach;  // reaches 1, 2 and 3

// Source rows of one window, top to bottom, already clamped to the page.
using WindowRows = const uint8_t* [kWindowRows];

class WindowColumns {
public:
    static constexpr uint32_t kPieceColumns = 512;

    // Entries that each of the two buffers holds for a page `width` wide.
    static size_t Entries(uint32_t width) { return kWindowCount * RowLength(width); }

    WindowColumns(uint16_t* sums, uint32_t* squares, uint32_t width) : sums_(sums), squares_(squares), width_(width) {}

    // Column sums of the window of `rows` for the page columns first ..
    // first + count - 1 (count at most kPieceColumns) and their margins.
    void Fill(const WindowRows& rows, uint32_t first, uint32_t count);

    // Column sums of the window of `reach` (1 to 3) of the piece last
    // filled: entry i is column first + i, for -kWindowReach <= i <
    // count + kWindowReach.
    const uint16_t* Sums(uint32_t reach) const { return Row(sums_, reach); }
    const uint32_t* Squares(uint32_t reach) const { return Row(squares_, reach); }

private:
    static size_t RowLength(uint32_t width) {
        return static_cast<size_t>(width < kPieceColumns ? width : kPieceColumns) + 2 * kWindowReach;
    }
    template <typename Sum>
    Sum* Row(Sum* base, uint32_t reach) const {
        return base + (reach - 1) * RowLength(width_) + kWindowReach;
    }

    uint16_t* sums_;
    uint32_t* squares_;
    uint32_t width_;
};

}  // namespace vrx
