// Column sums of the three windows, one vectorised pass over the seven rows.
//
// With AVX2 sixteen columns are summed at a time from the rows' levels
// widened to 16-bit lanes.  A column sum of levels (at most 7 x 255) stays
// in 16 bits; the squares are summed in 32-bit lanes, two rows at a time by
// a 16-bit multiply-add of the two rows' levels paired per column.
#include "filters/base/WindowColumns.h"

#include <algorithm>

#include "toolkit/RowLoops.h"

#ifdef VRX_AVX2_LOOPS
#include <immintrin.h>
#endif

namespace vrx {

namespace {

constexpr uint32_t kCentre = kWindowReach;  // index of the page row itself among the window's rows

struct ColumnRows {
    uint16_t* __restrict sum1;
    uint16_t* __restrict sum2;
    uint16_t* __restrict sum3;
    uint32_t* __restrict square1;
    uint32_t* __restrict square2;
    uint32_t* __restrict square3;
};

VRX_PIXEL_LOOP
void ColumnSums(const uint8_t* __restrict r0, const uint8_t* __restrict r1, const uint8_t* __restrict r2,
                const uint8_t* __restrict r3, const uint8_t* __restrict r4, const uint8_t* __restrict r5,
                const uint8_t* __restrict r6, uint32_t width, ColumnRows out) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t a = r0[x], b = r1[x], c = r2[x], d = r3[x], e = r4[x], f = r5[x], g = r6[x];
        const uint32_t s1 = c + d + e;
        const uint32_t s2 = s1 + b + f;
        out.sum1[x] = static_cast<uint16_t>(s1);
        out.sum2[x] = static_cast<uint16_t>(s2);
        out.sum3[x] = static_cast<uint16_t>(s2 + a + g);
        const uint32_t q1 = c * c + d * d + e * e;
        const uint32_t q2 = q1 + b * b + f * f;
        out.square1[x] = q1;
        out.square2[x] = q2;
        out.square3[x] = q2 + a * a + g * g;
    }
}

#ifdef VRX_AVX2_LOOPS
VRX_TARGET_AVX2 inline __m256i SixteenLevels(const uint8_t* row, size_t x) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
}

template <typename Sum>
VRX_TARGET_AVX2 inline void Store(Sum* out, size_t x, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
}

// Sums of squares of two rows' levels (16-bit lanes) as 32-bit lanes: the
// 16-bit unpacks pair each column's two levels and a multiply-add squares
// and adds them.  `low` holds columns 0-3 and 8-11, `high` 4-7 and 12-15.
struct SquarePairs {
    __m256i low, high;
};

VRX_TARGET_AVX2 inline SquarePairs Squares(__m256i u, __m256i v) {
    const __m256i low = _mm256_unpacklo_epi16(u, v), high = _mm256_unpackhi_epi16(u, v);
    return {_mm256_madd_epi16(low, low), _mm256_madd_epi16(high, high)};
}

VRX_TARGET_AVX2 inline SquarePairs Add(const SquarePairs& p, const SquarePairs& q) {
    return {_mm256_add_epi32(p.low, q.low), _mm256_add_epi32(p.high, q.high)};
}

// Sixteen sums of squares back in column order.
VRX_TARGET_AVX2 inline void StoreSquares(uint32_t* out, size_t x, const SquarePairs& p) {
    constexpr int kFirstHalves = 0x20, kSecondHalves = 0x31;
    constexpr size_t kHalf = 8;
    Store(out, x, _mm256_permute2x128_si256(p.low, p.high, kFirstHalves));
    Store(out, x + kHalf, _mm256_permute2x128_si256(p.low, p.high, kSecondHalves));
}

// ColumnSums of the row, sixteen columns at a time: the sums of gray levels
// in 16-bit lanes, those of squares in 32-bit lanes.  Returns the columns
// done: all of them, or none when the row is narrower than a step.
VRX_TARGET_AVX2 uint32_t ColumnSumsAvx2(const WindowRows& rows, uint32_t width, const ColumnRows& out) {
    constexpr uint32_t kLanes = 16;
    // Local copies: a vector store may alias any object, so pointers read
    // through references would be reloaded after every store.
    const uint8_t *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3], *r4 = rows[4], *r5 = rows[5],
                  *r6 = rows[6];
    uint16_t *sum1 = out.sum1, *sum2 = out.sum2, *sum3 = out.sum3;
    uint32_t *square1 = out.square1, *square2 = out.square2, *square3 = out.square3;
    if (width < kLanes) return 0;
    for (uint32_t step = 0; step < width; step += kLanes) {
        // The last step ends at the last column, taking again some columns
        // of the step before.
        const uint32_t x = std::min(step, width - kLanes);
        const __m256i a = SixteenLevels(r0, x), b = SixteenLevels(r1, x), c = SixteenLevels(r2, x);
        const __m256i d = SixteenLevels(r3, x), e = SixteenLevels(r4, x), f = SixteenLevels(r5, x);
        const __m256i g = SixteenLevels(r6, x);
        const __m256i s1 = _mm256_add_epi16(_mm256_add_epi16(c, d), e);
        const __m256i s2 = _mm256_add_epi16(s1, _mm256_add_epi16(b, f));
        Store(sum1, x, s1);
        Store(sum2, x, s2);
        Store(sum3, x, _mm256_add_epi16(s2, _mm256_add_epi16(a, g)));
        const SquarePairs q1 = Add(Squares(c, d), Squares(e, _mm256_setzero_si256()));
        const SquarePairs q2 = Add(q1, Squares(b, f));
        StoreSquares(square1, x, q1);
        StoreSquares(square2, x, q2);
        StoreSquares(square3, x, Add(q2, Squares(a, g)));
    }
    return width;
}
#endif

// Entries leftEnd .. at - 1 repeat entry `at` and entries at + columns ..
// rightEnd - 1 the entry before them.
template <typename Sum>
void RepeatEdges(Sum* row, ptrdiff_t at, uint32_t columns, ptrdiff_t leftEnd, ptrdiff_t rightEnd) {
    for (ptrdiff_t i = leftEnd; i < at; ++i) row[i] = row[at];
    const ptrdiff_t last = at + columns - 1;
    for (ptrdiff_t i = last + 1; i < rightEnd; ++i) row[i] = row[last];
}

}  // namespace

void WindowColumns::Fill(const WindowRows& rows, uint32_t first, uint32_t count) {
    // The page columns the piece reads; the rest of its margins lie beyond
    // the page's edges.
    const uint32_t from = first >= kWindowReach ? first - kWindowReach : 0;
    const uint32_t to = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{first} + count + kWindowReach, width_));
    const ptrdiff_t at = static_cast<ptrdiff_t>(from) - static_cast<ptrdiff_t>(first);  // entry of column `from`
    uint16_t* sums[kWindowCount];
    uint32_t* squares[kWindowCount];
    for (uint32_t reach = 1; reach <= kWindowCount; ++reach) {
        sums[reach - 1] = Row(sums_, reach) + at;
        squares[reach - 1] = Row(squares_, reach) + at;
    }
    static_assert(kWindowRows == 7 && kCentre == 3, "the loop names the seven rows");
    const ColumnRows out{sums[0], sums[1], sums[2], squares[0], squares[1], squares[2]};
    const uint32_t columns = to - from;
    uint32_t done = 0;
#ifdef VRX_AVX2_LOOPS
    if (ActiveCpuLevel() == CpuLevel::kAvx2) {
        const WindowRows piece = {rows[0] + from, rows[1] + from, rows[2] + from, rows[3] + from,
                                  rows[4] + from, rows[5] + from, rows[6] + from};
        done = ColumnSumsAvx2(piece, columns, out);
    }
#endif
    if (done < columns) {
        const uint32_t x = from + done;
        const auto skip = [done](auto* row) { return row + done; };
        RunPixelLoop<ColumnSums>(rows[0] + x, rows[1] + x, rows[2] + x, rows[3] + x, rows[4] + x, rows[5] + x,
                                 rows[6] + x, columns - done,
                                 ColumnRows{skip(out.sum1), skip(out.sum2), skip(out.sum3), skip(out.square1),
                                            skip(out.square2), skip(out.square3)});
    }
    // Margins beyond the page repeat its first or last column.
    const ptrdiff_t leftEnd = -static_cast<ptrdiff_t>(kWindowReach);
    const ptrdiff_t rightEnd = static_cast<ptrdiff_t>(count + kWindowReach);
    for (uint32_t w = 0; w < kWindowCount; ++w) {
        RepeatEdges(Row(sums_, w + 1), at, columns, leftEnd, rightEnd);
        RepeatEdges(Row(squares_, w + 1), at, columns, leftEnd, rightEnd);
    }
}

}  // namespace vrx
