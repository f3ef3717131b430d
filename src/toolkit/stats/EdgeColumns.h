// Column sums past the page's left and right edges.
//
// A window that reaches past a page edge reads the edge pixel again for
// every column it reaches beyond it, so its sum over columns is the plain
// sum of its neighbouring column sums once each row of column sums repeats
// its first and last entry `reach` times beyond its ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrx {

// row[-reach .. -1] = row[0] and row[width .. width + reach - 1] =
// row[width - 1]; the row must have room for both.
template <typename Sum>
inline void ReplicateEdgeColumns(Sum* row, uint32_t width, uint32_t reach) {
    for (uint32_t i = 1; i <= reach; ++i) {
        row[-static_cast<ptrdiff_t>(i)] = row[0];
        row[width - 1 + i] = row[width - 1];
    }
}

}  // namespace vrx
