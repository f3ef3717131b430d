// The classification row loop with AVX2 (see ClassifyAvx2.h).
//
// A window's sum at a column is the sum of its 2r + 1 neighbouring column
// sums, read with unaligned loads.  Sums of gray levels and N * p stay below
// 2^15, so they are exact in 16-bit lanes, sixteen pixels to a vector, and
// the squares of the sums are exact in 16-bit multiplies.  A deviation
// N * sum of squares - sum^2 is at most N * N * 255^2 = 156,125,025 for the
// 7x7 window, so it is exact in signed 32-bit lanes, and a limit of 2^31 or
// more, which every deviation lies below, may be taken as 2^31 - 1.
//
// The line test comes from the same sums: with C the column sum of the
// pixel's three rows at its column, M the sum of its row's three pixels and
// S the 3x3 sum, the second difference across a column is S - 3C, across a
// row S - 3M, and the bends along them C - 3p and M - 3p.  The column sums
// repeat the edge columns and rows like the test's neighbourhood, and every
// value lies within +-6 x 255, exact in signed 16-bit lanes.
#include "filters/base/ClassifyAvx2.h"

#ifdef VRX_AVX2_LOOPS

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <limits>

#include "filters/base/ClassMap.h"

namespace vrx {

namespace {

constexpr uint32_t kLanes = 16;   // pixels per step
constexpr uint32_t kHalf = 8;     // pixels per vector of 32-bit lanes
constexpr int kWordOrder = 0xD8;  // quarters 0, 2, 1, 3: packed halves back in column order
constexpr int16_t kTimesThree = 3;
constexpr int kAllLanes = -1;  // a byte mask with every bit set

// A window's statistics of sixteen columns: the sums in 16-bit lanes, the
// deviations in two vectors of eight 32-bit lanes.
struct WindowLanes {
    __m256i sum;     // sum of gray levels
    __m256i dev[2];  // N * sum of squares - sum^2
};

VRX_TARGET_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

VRX_TARGET_AVX2 inline __m256i Splat(uint32_t v) { return _mm256_set1_epi32(static_cast<int32_t>(v)); }

VRX_TARGET_AVX2 inline __m256i SplatWord(int16_t v) { return _mm256_set1_epi16(v); }

// Sixteen gray levels from `p` as 16-bit lanes.
VRX_TARGET_AVX2 inline __m256i SixteenLevels(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Sums of the 2 * Reach + 1 column sums centred on each of sixteen columns
// (16-bit sums) or eight (32-bit sums).
template <uint32_t Reach>
VRX_TARGET_AVX2 inline __m256i WindowSum(const uint16_t* centre) {
    __m256i s = Load(centre - Reach);
    for (uint32_t d = 1; d <= 2 * Reach; ++d) s = _mm256_add_epi16(s, Load(centre - Reach + d));
    return s;
}

template <uint32_t Reach>
VRX_TARGET_AVX2 inline __m256i WindowSum(const uint32_t* centre) {
    __m256i s = Load(centre - Reach);
    for (uint32_t d = 1; d <= 2 * Reach; ++d) s = _mm256_add_epi32(s, Load(centre - Reach + d));
    return s;
}

template <uint32_t Reach>
VRX_TARGET_AVX2 inline WindowLanes Window(const uint16_t* sums, const uint32_t* squareSums) {
    constexpr uint32_t kArea = (2 * Reach + 1) * (2 * Reach + 1);
    WindowLanes w;
    w.sum = WindowSum<Reach>(sums);
    const __m256i halves[2] = {_mm256_cvtepu16_epi32(_mm256_castsi256_si128(w.sum)),
                               _mm256_cvtepu16_epi32(_mm256_extracti128_si256(w.sum, 1))};
    for (uint32_t h = 0; h < 2; ++h) {
        const __m256i squares = WindowSum<Reach>(squareSums + h * kHalf);
        const __m256i sumSquared = _mm256_madd_epi16(halves[h], halves[h]);  // the high halves are zero
        w.dev[h] = _mm256_sub_epi32(_mm256_mullo_epi32(squares, Splat(kArea)), sumSquared);
    }
    return w;
}

// A limit as a signed 32-bit lane that every deviation is below exactly
// when it is below the limit.
VRX_TARGET_AVX2 inline __m256i SignedLimit(uint32_t limit) {
    constexpr auto kLargest = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    return Splat(limit < kLargest ? limit : kLargest);
}

// All ones where a deviation of half h is below `limit`.
VRX_TARGET_AVX2 inline __m256i Below(const WindowLanes& w, uint32_t h, __m256i limit) {
    return _mm256_cmpgt_epi32(limit, w.dev[h]);
}

// Two vectors of 32-bit masks as one of sixteen 16-bit masks, in column order.
VRX_TARGET_AVX2 inline __m256i Words(__m256i low, __m256i high) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), kWordOrder);
}

// All ones where area * p < the window's sum.
VRX_TARGET_AVX2 inline __m256i Darker(const WindowLanes& w, __m256i gray, int16_t area) {
    return _mm256_cmpgt_epi16(w.sum, _mm256_mullo_epi16(gray, SplatWord(area)));
}

// Sixteen codes (one per 16-bit lane, at most 11) into sixteen bytes.
VRX_TARGET_AVX2 inline void StoreCodes(__m256i codes, uint8_t* out) {
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(codes), _mm256_extracti128_si256(codes, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

VRX_TARGET_AVX2 inline __m256i TimesThree(__m256i v) { return _mm256_mullo_epi16(v, SplatWord(kTimesThree)); }

struct VectorLimits {
    __m256i low3, low5, low7, high3, high5, high7, detail;
    __m256i lineContrast, curveMin, curveMax;
};

// The flat, medium and not-detailed masks of sixteen pixels, from their
// deviations in 32-bit lanes.
struct VarianceCases {
    __m256i flat, medium, notDetailed;
};

template <uint32_t SelectedReach>
VRX_TARGET_AVX2 inline VarianceCases Cases(const WindowLanes& w3, const WindowLanes& w5, const WindowLanes& w7,
                                           const __m256i (&flat7)[2], const VectorLimits& l) {
    const WindowLanes& selected = SelectedReach == 1 ? w3 : SelectedReach == 2 ? w5 : w7;
    __m256i f[2], m[2], n[2];
    for (uint32_t h = 0; h < 2; ++h) {
        f[h] = _mm256_or_si256(_mm256_or_si256(Below(w3, h, l.low3), Below(w5, h, l.low5)), flat7[h]);
        m[h] = _mm256_or_si256(_mm256_or_si256(Below(w3, h, l.high3), Below(w5, h, l.high5)),
                               Below(w7, h, l.high7));
        n[h] = Below(selected, h, l.detail);
    }
    return {Words(f[0], f[1]), Words(m[0], m[1]), Words(n[0], n[1])};
}

// All ones where a second difference across a line, or its bend along it,
// fails the line test.
VRX_TARGET_AVX2 inline __m256i FailsLine(__m256i across, __m256i bend, const VectorLimits& l) {
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpgt_epi16(l.lineContrast, across), _mm256_cmpgt_epi16(l.curveMin, bend)),
        _mm256_cmpgt_epi16(bend, l.curveMax));
}

// 1 for a line pixel, else 0: `sum3` the 3x3 sums, `centreColumn` the
// pixels' column sums over the three rows, `gray` the row at offsets -1, 0
// and +1.
VRX_TARGET_AVX2 inline __m256i LineFlags(__m256i sum3, __m256i centreColumn, __m256i left, __m256i p,
                                         __m256i right, const VectorLimits& l) {
    const __m256i centreRow = _mm256_add_epi16(_mm256_add_epi16(left, p), right);
    const __m256i threeP = TimesThree(p);
    const __m256i noColumn = FailsLine(_mm256_sub_epi16(sum3, TimesThree(centreColumn)),
                                       _mm256_sub_epi16(centreColumn, threeP), l);
    const __m256i noRow =
        FailsLine(_mm256_sub_epi16(sum3, TimesThree(centreRow)), _mm256_sub_epi16(centreRow, threeP), l);
    return _mm256_andnot_si256(_mm256_and_si256(noColumn, noRow), SplatWord(1));
}

// The flat codes of sixteen pixels: 5, or 10 and 11 (not darker and darker
// than the selected window's mean) where the selected window is detailed.
VRX_TARGET_AVX2 inline __m256i FlatCodes(__m256i notDetailed, __m256i darkerSelected) {
    // A mask is 0 or -1, so subtracting one adds 0 or 1.
    const __m256i detailedStep = _mm256_sub_epi16(SplatWord(kClassFlatDetailLight - kClassFlat), darkerSelected);
    return _mm256_add_epi16(SplatWord(kClassFlat), _mm256_andnot_si256(notDetailed, detailedStep));
}

VRX_TARGET_AVX2 inline __m256i NotDetailed(const WindowLanes& selected, const VectorLimits& l) {
    return Words(Below(selected, 0, l.detail), Below(selected, 1, l.detail));
}

template <uint32_t SelectedReach>
VRX_TARGET_AVX2 uint32_t Codes(const WindowColumns& columns, const uint8_t* gray, uint32_t width,
                               const ClassLimits& lim, const LineTest& test, uint8_t* codes) {
    const VectorLimits limits{SignedLimit(lim.low3),      SignedLimit(lim.low5),     SignedLimit(lim.low7),
                              SignedLimit(lim.high3),     SignedLimit(lim.high5),    SignedLimit(lim.high7),
                              SignedLimit(lim.detail),    SplatWord(test.contrast),  SplatWord(test.curveMin),
                              SplatWord(test.curveMax)};
    const __m256i mediumCode = SplatWord(kClassMediumLight);
    const __m256i highCode = SplatWord(kClassHighLight), detailOffset = SplatWord(kClassDetailOffset);
    const __m256i one = SplatWord(1);
    // Local copies: a vector store may alias any object, so pointers read
    // from `columns` would be reloaded after every store.
    const uint16_t *sums1 = columns.Sums(1), *sums2 = columns.Sums(2), *sums3 = columns.Sums(3);
    const uint32_t *squares1 = columns.Squares(1), *squares2 = columns.Squares(2), *squares3 = columns.Squares(3);
    constexpr int16_t kSelectedArea = (2 * SelectedReach + 1) * (2 * SelectedReach + 1);
    if (width < kLanes) return 0;
    for (uint32_t step = 0; step < width; step += kLanes) {
        // The last step ends at the last column, taking again some columns
        // of the step before.
        const uint32_t x = std::min(step, width - kLanes);
        // Paper and other plain areas are flat in the 7x7 window alone; their
        // codes need no other statistic.
        const WindowLanes w7 = Window<3>(sums3 + x, squares3 + x);
        const __m256i flat7[2] = {Below(w7, 0, limits.low7), Below(w7, 1, limits.low7)};
        const __m256i p = SixteenLevels(gray + x);
        if (_mm256_movemask_epi8(_mm256_and_si256(flat7[0], flat7[1])) == kAllLanes) {
            const WindowLanes selected = SelectedReach == 3 ? w7 : Window<SelectedReach>(
                SelectedReach == 1 ? sums1 + x : sums2 + x, SelectedReach == 1 ? squares1 + x : squares2 + x);
            StoreCodes(FlatCodes(NotDetailed(selected, limits), Darker(selected, p, kSelectedArea)), codes + x);
            continue;
        }
        const WindowLanes w3 = Window<1>(sums1 + x, squares1 + x);
        const WindowLanes w5 = Window<2>(sums2 + x, squares2 + x);
        const VarianceCases cases = Cases<SelectedReach>(w3, w5, w7, flat7, limits);
        const __m256i darker3 = Darker(w3, p, kArea3), darker5 = Darker(w5, p, kArea5);
        const __m256i darker7 = Darker(w7, p, kArea7);
        const __m256i darkerSelected = SelectedReach == 1 ? darker3 : SelectedReach == 2 ? darker5 : darker7;
        const __m256i flatCase = FlatCodes(cases.notDetailed, darkerSelected);
        const __m256i line =
            LineFlags(w3.sum, Load(sums1 + x), SixteenLevels(gray + x - 1), p, SixteenLevels(gray + x + 1), limits);
        const __m256i lift = _mm256_andnot_si256(cases.notDetailed, detailOffset);
        // A mask is 0 or -1, so subtracting one adds 0 or 1.
        const __m256i mediumCase = _mm256_sub_epi16(_mm256_add_epi16(mediumCode, lift), darker3);
        const __m256i darkerThanAll = _mm256_and_si256(_mm256_and_si256(darker3, darker5), darker7);
        const __m256i darkOrLine = _mm256_or_si256(_mm256_and_si256(darkerThanAll, one), line);
        const __m256i highCase = _mm256_add_epi16(_mm256_add_epi16(highCode, lift), darkOrLine);
        const __m256i code =
            _mm256_blendv_epi8(_mm256_blendv_epi8(highCase, mediumCase, cases.medium), flatCase, cases.flat);
        StoreCodes(code, codes + x);
    }
    return width;
}

}  // namespace

uint32_t RowCodesAvx2(const WindowColumns& columns, const uint8_t* gray, uint32_t width, const ClassLimits& lim,
                      const LineTest& test, uint8_t* codes) {
    switch (lim.area) {
        case kArea3: return Codes<1>(columns, gray, width, lim, test, codes);
        case kArea5: return Codes<2>(columns, gray, width, lim, test, codes);
        default: return Codes<3>(columns, gray, width, lim, test, codes);
    }
}

}  // namespace vrx

#endif
