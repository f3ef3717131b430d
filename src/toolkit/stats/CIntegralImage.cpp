// Rolling summed-area table of values (see CIntegralImage.h).
//
// Cell [i][j] is the sum of v over window rows 0..i-1 and padded pixels
// 0..j-1, i.e. the cell above plus the running sum along the row.  All
// arithmetic is modulo 2^32, so every way of adding up the same terms gives
// the same cell.  After a slide, row 0 holds the sums up to the row that just
// left the window: differences against it are still exact window sums, and
// only the origin keeps growing until a rebuild resets it.
#include "toolkit/stats/CIntegralImage.h"

#include <algorithm>

namespace vrx {

namespace {
constexpr uint32_t kLargestSum = 0xFFFFFFFF;
constexpr uint32_t kLargestValue = 255;
constexpr uint32_t kLargestSquare = 255 * 255;

template <bool kSquares>
inline uint32_t Term(uint8_t p) {
    return kSquares ? uint32_t{p} * p : uint32_t{p};
}

// row[j] = above[j] + v(s[0]) + ... + v(s[j-1]) for j >= 1, row[0] = 0.
template <bool kSquares>
inline void AddRow(const uint32_t* above, const uint8_t* s, uint32_t cells, uint32_t* row) {
    uint32_t running = 0;
    row[0] = 0;
    for (uint32_t j = 1; j < cells; ++j) {
        running += Term<kSquares>(s[j - 1]);
        row[j] = above[j] + running;
    }
}
}  // namespace

CIntegralImage::~CIntegralImage() = default;

void CIntegralImage::Build(const uint8_t* const* sourceRows) { BuildWith<false>(sourceRows); }

void CIntegralImage::Slide(const uint8_t* const* sourceRows) { SlideWith<false>(sourceRows); }

template <bool kSquares>
void CIntegralImage::BuildWith(const uint8_t* const* sourceRows) {
    uint32_t** table = rows.get();
    std::fill(table[0], table[0] + tableWidth, 0u);
    for (uint32_t i = 1; i < tableRows; ++i)
        AddRow<kSquares>(table[i - 1], sourceRows[i - 1], tableWidth, table[i]);
}

template <bool kSquares>
void CIntegralImage::SlideWith(const uint8_t* const* sourceRows) {
    uint32_t** table = rows.get();
    const uint32_t last = table[tableRows - 1][tableWidth - 1];
    const uint32_t oneRow = tableWidth * (kSquares ? kLargestSquare : kLargestValue);
    if (last >= kLargestSum - oneRow) {
        BuildWith<kSquares>(sourceRows);
        return;
    }
    // The oldest row's storage becomes the new bottom row.
    std::rotate(table, table + 1, table + tableRows);
    AddRow<kSquares>(table[tableRows - 2], sourceRows[window - 1], tableWidth, table[tableRows - 1]);
}

template void CIntegralImage::BuildWith<true>(const uint8_t* const*);
template void CIntegralImage::SlideWith<true>(const uint8_t* const*);

}  // namespace vrx
