// One horizontal run of a connected component: row and inclusive columns.
//
// The labeling keeps columns in 16 bits (pages are at most 65535 pixels
// wide, so 65535 never names a column) and stores them zero-extended.
#pragma once

#include <cstdint>

namespace vrx {

// Widest image the labeling takes: its columns fit the 16-bit run records
// and 65535 itself never names a column.
constexpr uint32_t kMaxLabelWidth = 65535;

struct RunSpan {
    uint32_t left;   // first column
    uint32_t right;  // last column (inclusive)
    uint32_t row;
};

inline bool operator==(const RunSpan& a, const RunSpan& b) {
    return a.left == b.left && a.right == b.right && a.row == b.row;
}
inline bool operator!=(const RunSpan& a, const RunSpan& b) { return !(a == b); }

}  // namespace vrx
