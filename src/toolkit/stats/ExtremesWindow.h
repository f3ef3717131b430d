// Brightest and weighted darkest pixel of a 7 x 7 window, slid along a row.
//
// The weight of a pixel at row and column distance (dr, dc) from the centre
// is wr * wc / 4096 with w = 64, 65, 67, 69 for distance 0..3, so distant
// dark pixels count a little lighter.  Because floor(a * wc / 4096) rises
// with a, the weighted minimum over a column is the column's minimum of
// p * wr scaled once by wc.  The window is therefore kept as seven column
// summaries (max p, min p * wr); centring it on the next column shifts them
// by one and reads only the new column.
//
// The summaries sit in eight 16-bit lanes (p * wr <= 255 * 69 fits); the
// eighth lane holds values that never win.  p * wr * wc / 4096 is taken as
// the high half of (p * wr) * (16 * wc), which is the same integer.  On
// x86-64 the lanes are one SSE2 register each; elsewhere plain arrays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define VRX_EXTREMES_SSE2 1
#include <emmintrin.h>
#endif

namespace vrx {

class ExtremesWindow {
public:
    static constexpr int32_t kReach = 3;  // the window is 7 x 7
    static constexpr int32_t kSpan = 2 * kReach + 1;
    static constexpr uint32_t kLargestGray = 255;

    // rows: the seven reference rows y - 3 .. y + 3, each `width` pixels.
    ExtremesWindow(const uint8_t* const* rows, int32_t width) : rows_(rows), width_(width) { Forget(); }

    // Centres the window on column x (3 <= x < width - 3), reusing the
    // previous columns when the previous centre was x - 1.
    void CentreOn(int32_t x) {
        if (x == centre_ + 1)
            ShiftIn(x + kReach);
        else
            LoadAround(x);
        centre_ = x;
    }
    // The next CentreOn reads the whole window.
    void Forget() { centre_ = kNoCentre; }

    uint32_t Largest() const;
    // min over the window of p * wr * wc / 4096, values above 255 taken as 255.
    uint32_t WeightedLeast() const;

private:
    static constexpr int32_t kNoCentre = -2;
    static constexpr int32_t kLanes = 8;
    static constexpr int32_t kNewLane = kSpan - 1;
    static constexpr uint32_t kHighHalfShift = 16;
    static constexpr int16_t kNeverLeast = 0x7FFF;  // scaled: 0x7FFE, above any gray level
    static constexpr int16_t kRowWeight[kSpan] = {69, 67, 65, 64, 65, 67, 69};
    static constexpr uint16_t kColumnScale[kLanes] = {16 * 69, 16 * 67, 16 * 65, 16 * 64,
                                                      16 * 65, 16 * 67, 16 * 69, 0xFFFF};

    // Max p and min p * wr of column x.
    void SummariseColumn(int32_t x, int16_t& most, int16_t& fewest) const {
        most = 0;
        fewest = kNeverLeast;
        for (int32_t k = 0; k < kSpan; ++k) {
            const int16_t p = rows_[k][x];
            most = std::max(most, p);
            fewest = std::min(fewest, static_cast<int16_t>(p * kRowWeight[k]));
        }
    }

    void ShiftIn(int32_t x);
    void LoadAround(int32_t x);

    const uint8_t* const* rows_;
    int32_t width_;
    int32_t centre_ = kNoCentre;
#ifdef VRX_EXTREMES_SSE2
    __m128i largest_ = _mm_setzero_si128();  // lane k: column centre - 3 + k; lane 7: 0
    __m128i least_ = _mm_setzero_si128();    // lane k: min p * wr; lane 7: kNeverLeast
#else
    int16_t largest_[kLanes] = {};
    int16_t least_[kLanes] = {};
#endif
};

#ifdef VRX_EXTREMES_SSE2

inline void ExtremesWindow::ShiftIn(int32_t x) {
    int16_t most, fewest;
    SummariseColumn(x, most, fewest);
    const __m128i neverLeast = _mm_set_epi16(kNeverLeast, 0, 0, 0, 0, 0, 0, 0);
    largest_ = _mm_insert_epi16(_mm_srli_si128(largest_, 2), most, kNewLane);
    least_ = _mm_insert_epi16(_mm_or_si128(_mm_srli_si128(least_, 2), neverLeast), fewest, kNewLane);
}

inline void ExtremesWindow::LoadAround(int32_t x) {
    const __m128i zero = _mm_setzero_si128();
    __m128i most = zero;
    __m128i fewest = _mm_set1_epi16(kNeverLeast);
    // Eight bytes from column x - 3 on, unless the row ends right after
    // column x + 3; the eighth lane is overwritten below.
    const bool eighthInRow = x + kReach + 1 < width_;
    for (int32_t k = 0; k < kSpan; ++k) {
        int64_t bytes = 0;
        if (eighthInRow)
            std::memcpy(&bytes, rows_[k] + x - kReach, kLanes);
        else
            std::memcpy(&bytes, rows_[k] + x - kReach, kSpan);
        const __m128i p = _mm_unpacklo_epi8(_mm_cvtsi64_si128(bytes), zero);
        most = _mm_max_epi16(most, p);
        fewest = _mm_min_epi16(fewest, _mm_mullo_epi16(p, _mm_set1_epi16(kRowWeight[k])));
    }
    // Lane 7 holds column x + 4 or zero: make it never win.
    largest_ = _mm_insert_epi16(most, 0, kLanes - 1);
    least_ = _mm_insert_epi16(fewest, kNeverLeast, kLanes - 1);
}

inline uint32_t ExtremesWindow::Largest() const {
    __m128i v = _mm_max_epi16(largest_, _mm_shuffle_epi32(largest_, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = _mm_max_epi16(v, _mm_srli_epi32(v, 16));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(v) & 0xFFFF);
}

inline uint32_t ExtremesWindow::WeightedLeast() const {
    const __m128i scale = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kColumnScale));
    const __m128i weighted = _mm_mulhi_epu16(least_, scale);
    __m128i v = _mm_min_epi16(weighted, _mm_shuffle_epi32(weighted, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_min_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = _mm_min_epi16(v, _mm_srli_epi32(v, 16));
    return std::min<uint32_t>(static_cast<uint32_t>(_mm_cvtsi128_si32(v) & 0xFFFF), kLargestGray);
}

#else

inline void ExtremesWindow::ShiftIn(int32_t x) {
    for (int32_t k = 0; k < kNewLane; ++k) {
        largest_[k] = largest_[k + 1];
        least_[k] = least_[k + 1];
    }
    SummariseColumn(x, largest_[kNewLane], least_[kNewLane]);
    largest_[kLanes - 1] = 0;
    least_[kLanes - 1] = kNeverLeast;
}

inline void ExtremesWindow::LoadAround(int32_t x) {
    for (int32_t k = 0; k < kSpan; ++k) SummariseColumn(x - kReach + k, largest_[k], least_[k]);
    largest_[kLanes - 1] = 0;
    least_[kLanes - 1] = kNeverLeast;
}

inline uint32_t ExtremesWindow::Largest() const {
    return static_cast<uint32_t>(*std::max_element(largest_, largest_ + kLanes));
}

inline uint32_t ExtremesWindow::WeightedLeast() const {
    uint32_t fewest = kLargestGray;
    for (int32_t k = 0; k < kLanes; ++k)
        fewest = std::min(fewest, (uint32_t{static_cast<uint16_t>(least_[k])} * kColumnScale[k]) >> kHighHalfShift);
    return fewest;
}

#endif

}  // namespace vrx
