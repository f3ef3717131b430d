// Rolling summed-area table over the seven source rows around a page row.
//
// Each source row is extended to width + 6 values by three copies of its
// first and last pixel.  The table holds eight rows of width + 7 entries:
// row k, column j is the sum of extended columns 0 to j - 1 over the source
// rows held in table rows 1 to k, so that [k][j] - [k'][j] sums the rows
// k' + 1 to k; row 0 is the reference row before the window.  Rows 1 to 7
// hold the source rows y - 3 to y + 3 of the current row y.
//
// Moving to the next page row drops table row 0 and appends a row for the
// new source row on top of the last one.  The rows are a ring, so the drop
// copies nothing.  The running sums grow with every row; once the last
// entry comes within one row's largest sum of 2^32 the table is cleared and
// rebuilt from its seven source rows.  Window sums are differences of four
// entries, so they are the same whichever way the table was reached.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrx {

constexpr uint32_t kWindowReach = 3;  // rows and columns on each side of the 7x7 window's centre
constexpr uint32_t kWindowRows = 2 * kWindowReach + 1;

// Source rows of one window, top to bottom, already clamped to the page.
using WindowRows = const uint8_t* [kWindowRows];

template <bool Squares>
class WindowTable {
public:
    static constexpr uint32_t kTableRows = kWindowRows + 1;

    // `entries` holds kTableRows * TableColumns(width) values.
    WindowTable(uint32_t* entries, uint32_t width);

    static size_t TableColumns(uint32_t width) { return static_cast<size_t>(width) + 2 * kWindowReach + 1; }

    // Clears the table and fills rows 1 to 7 from the window's rows.
    void Rebuild(const WindowRows& window);
    // Moves on to the window of the next page row: slides in its last row,
    // or rebuilds when the running sums come near wrapping.
    void Advance(const WindowRows& window);

    // Table row k (0 to 7) of the current window.
    const uint32_t* Row(uint32_t k) const { return RowStorage((first_ + k) % kTableRows); }

private:
    uint32_t* RowStorage(uint32_t physical) const { return entries_ + physical * columns_; }
    void AppendRow(const uint32_t* below, uint32_t* row, const uint8_t* source) const;

    uint32_t* entries_;
    uint32_t width_;
    size_t columns_;
    uint32_t first_ = 0;  // storage row of table row 0
    int64_t rebuildFrom_;  // last-entry value from which the next row could wrap
};

extern template class WindowTable<false>;
extern template class WindowTable<true>;

}  // namespace vrx
