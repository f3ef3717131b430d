// Rolling summed-area tables of gray levels and of their squares.
#include "filters/base/WindowTable.h"

#include <cstring>

#include "core/PixelLimits.h"

namespace vrx {

namespace {
constexpr int64_t kSumSpace = int64_t{1} << 32;

template <bool Squares>
constexpr uint32_t ValueOf(uint8_t gray) {
    return Squares ? static_cast<uint32_t>(gray) * gray : gray;
}
}  // namespace

// Leaves the entries unwritten, so Rebuild must run before the first Advance or Row.
template <bool Squares>
WindowTable<Squares>::WindowTable(uint32_t* entries, uint32_t width)
    : entries_(entries), width_(width), columns_(TableColumns(width)) {
    const int64_t rowLargest = static_cast<int64_t>(ValueOf<Squares>(kWhite)) * static_cast<int64_t>(columns_);
    // Signed 64-bit because one row of squares on a very wide page can exceed 2^32; the limit is
    // then negative and every Advance rebuilds.
    rebuildFrom_ = kSumSpace - rowLargest - 1;
}

// row[j] = below[j] + the sum of extended columns 0 to j - 1 of `source`.
template <bool Squares>
void WindowTable<Squares>::AppendRow(const uint32_t* below, uint32_t* row, const uint8_t* source) const {
    const uint32_t first = ValueOf<Squares>(source[0]);
    const uint32_t last = ValueOf<Squares>(source[width_ - 1]);
    uint32_t running = 0;
    size_t j = 0;
    // Column 0 stays 0, carried up from the row Rebuild cleared.
    row[j] = below[j];
    for (uint32_t q = 0; q < kWindowReach; ++q, ++j) {
        running += first;
        row[j + 1] = below[j + 1] + running;
    }
    for (uint32_t x = 0; x < width_; ++x, ++j) {
        running += ValueOf<Squares>(source[x]);
        row[j + 1] = below[j + 1] + running;
    }
    for (uint32_t q = 0; q < kWindowReach; ++q, ++j) {
        running += last;
        row[j + 1] = below[j + 1] + running;
    }
}

template <bool Squares>
void WindowTable<Squares>::Rebuild(const WindowRows& window) {
    std::memset(entries_, 0, kTableRows * columns_ * sizeof(uint32_t));
    first_ = 0;
    for (uint32_t k = 1; k < kTableRows; ++k) AppendRow(RowStorage(k - 1), RowStorage(k), window[k - 1]);
}

template <bool Squares>
void WindowTable<Squares>::Advance(const WindowRows& window) {
    // Sums never decrease along a row or upwards, so this entry is the table's largest.
    const uint32_t last = Row(kTableRows - 1)[columns_ - 1];
    if (static_cast<int64_t>(last) >= rebuildFrom_) {
        Rebuild(window);
        return;
    }
    // Taken before first_ moves, since Row counts from it.
    const uint32_t* below = Row(kTableRows - 1);
    first_ = (first_ + 1) % kTableRows;
    // The dropped row's storage becomes table row 7: with first_ going from 0 to 1, storage row 0
    // is rewritten on top of storage row 7. Only the window's last row is read, so calls must step
    // one page row at a time.
    AppendRow(below, RowStorage((first_ + kTableRows - 1) % kTableRows), window[kWindowRows - 1]);
}

template class WindowTable<false>;
template class WindowTable<true>;

}  // namespace vrx
