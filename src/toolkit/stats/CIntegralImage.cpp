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

#ifdef VRX_AVX2_LOOPS
#include <immintrin.h>
#endif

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

#ifdef VRX_AVX2_LOOPS
// Eight consecutive terms v(s[0..7]) as 32-bit lanes.
template <bool kSquares>
VRX_TARGET_AVX2 inline __m256i EightTerms(const uint8_t* s) {
    __m128i words = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)));
    if (kSquares) words = _mm_mullo_epi16(words, words);  // 255 * 255 fits 16 bits
    return _mm256_cvtepu16_epi32(words);
}

// Cells 1 .. of AddRow eight at a time: the prefix sum of eight terms (within
// each half, then the low half's total added to the high half) plus the
// carried total.  The carry advances by the eight terms' total, which is
// found off the chain of dependent additions.  Returns the first cell not
// written and leaves the carried total in `running`.
template <bool kSquares>
VRX_TARGET_AVX2 uint32_t AddRowAvx2(const uint32_t* above, const uint8_t* s, uint32_t cells, uint32_t* row,
                                    uint32_t& running) {
    constexpr uint32_t kLanes = 8;
    constexpr int kLowHalfIntoHigh = 0x08;  // high half = low half of the source, low half = 0
    const __m256i lastLane = _mm256_set1_epi32(kLanes - 1);
    __m256i carry = _mm256_setzero_si256();
    uint32_t j = 1;
    for (; j + kLanes <= cells; j += kLanes) {
        __m256i sums = EightTerms<kSquares>(s + j - 1);
        sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 4));
        sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 8));
        const __m256i halfTotals = _mm256_shuffle_epi32(sums, _MM_SHUFFLE(3, 3, 3, 3));
        sums = _mm256_add_epi32(sums, _mm256_permute2x128_si256(halfTotals, halfTotals, kLowHalfIntoHigh));
        const __m256i total = _mm256_permutevar8x32_epi32(sums, lastLane);
        const __m256i cellsAbove = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + j));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j),
                            _mm256_add_epi32(_mm256_add_epi32(sums, carry), cellsAbove));
        carry = _mm256_add_epi32(carry, total);
    }
    running = static_cast<uint32_t>(_mm256_cvtsi256_si32(carry));
    return j;
}
#endif

#ifdef VRX_SSE2
// The same four cells at a time with SSE2.
template <bool kSquares>
inline uint32_t AddRowSse2(const uint32_t* above, const uint8_t* s, uint32_t cells, uint32_t* row,
                           uint32_t& running) {
    constexpr uint32_t kLanes = 4;
    __m128i carry = _mm_setzero_si128();
    uint32_t j = 1;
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
    return j;
}
#endif

// row[j] = above[j] + v(s[0]) + ... + v(s[j-1]) for j >= 1, row[0] = 0.
// The vector paths advance the running sum four (SSE2) or eight (AVX2)
// cells at a time: an in-register prefix sum of the terms plus the carried
// total; the remaining cells follow one by one.
template <bool kSquares>
inline void AddRow(const uint32_t* above, const uint8_t* s, uint32_t cells, uint32_t* row) {
    uint32_t running = 0;
    row[0] = 0;
    uint32_t j = 1;
#ifdef VRX_AVX2_LOOPS
    if (ActiveCpuLevel() == CpuLevel::kAvx2)
        j = AddRowAvx2<kSquares>(above, s, cells, row, running);
    else
#endif
#ifdef VRX_SSE2
        if (UsesSse2Paths())
        j = AddRowSse2<kSquares>(above, s, cells, row, running);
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
