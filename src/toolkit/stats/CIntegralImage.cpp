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
#include <cstring>

#include "core/CpuLevel.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {
constexpr uint32_t kLargestSum = 0xFFFFFFFF;
constexpr uint32_t kLargestValue = 255;
constexpr uint32_t kLargestSquare = 255 * 255;

template <bool kSquares>
inline uint32_t Term(uint8_t p) {
    return kSquares ? uint32_t{p} * p : uint32_t{p};
}

#ifdef VRX_SSE2
// Four consecutive terms v(s[0..3]) as 32-bit lanes.
template <bool kSquares>
inline __m128i FourTerms(const uint8_t* s) {
    int32_t bytes;
    std::memcpy(&bytes, s, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
    if (kSquares) words = _mm_mullo_epi16(words, words);  // 255 * 255 fits 16 bits
    return _mm_unpacklo_epi16(words, zero);
}
#endif

// row[j] = above[j] + v(s[0]) + ... + v(s[j-1]) for j >= 1, row[0] = 0.
// With SSE2 the running sum advances four cells at a time: an in-register
// prefix sum of four terms plus the carried total.
template <bool kSquares>
inline void AddRow(const uint32_t* above, const uint8_t* s, uint32_t cells, uint32_t* row) {
    uint32_t running = 0;
    row[0] = 0;
    uint32_t j = 1;
#ifdef VRX_SSE2
    if (UsesSse2Paths()) {
        constexpr uint32_t kLanes = 4;
        __m128i carry = _mm_setzero_si128();
        for (; j + kLanes <= cells; j += kLanes) {
            __m128i sums = FourTerms<kSquares>(s + j - 1);
            sums = _mm_add_epi32(sums, _mm_slli_si128(sums, 4));
            sums = _mm_add_epi32(sums, _mm_slli_si128(sums, 8));
            sums = _mm_add_epi32(sums, carry);
            carry = _mm_shuffle_epi32(sums, _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i cellsAbove = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), _mm_add_epi32(sums, cellsAbove));
        }
        running = static_cast<uint32_t>(_mm_cvtsi128_si32(carry));
    }
#endif
    for (; j < cells; ++j) {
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
