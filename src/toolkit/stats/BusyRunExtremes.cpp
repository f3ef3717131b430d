// Side of the edge for runs of busy pixels (see BusyRunExtremes.h).
#include "toolkit/stats/BusyRunExtremes.h"

#include <algorithm>
#include <cstddef>

#include "core/CpuLevel.h"
#include "toolkit/RowLoops.h"
#include "toolkit/stats/CFilterVarianceFlag.h"

namespace vrx {

namespace {
constexpr int16_t kRowWeight[BusyRunExtremes::kSpan] = {69, 67, 65, 64, 65, 67, 69};
// p * wr * wc / 4096 as the high half of (p * wr) * (16 * wc): the same integer.
constexpr uint32_t kColumnScale[BusyRunExtremes::kSpan] = {16 * 69, 16 * 67, 16 * 65, 16 * 64,
                                                           16 * 65, 16 * 67, 16 * 69};
constexpr int32_t kReach = BusyRunExtremes::kReach;
constexpr int16_t kLargestGray = 255;
constexpr int32_t kLanes = 8;         // centres handled together (one 16-bit vector)
constexpr int32_t kColumnGroup = 16;  // columns summarised together (bytes of one vector)
// Column buffers reach this far past the page so that a whole group of
// centres near the right border can be read; those lanes are discarded.
constexpr int32_t kPadding = kLanes + 2 * kReach;

inline int16_t Weighted(uint8_t p, int16_t weight) { return static_cast<int16_t>(p * weight); }

// most[c] = max p, fewest[c] = min p * wr over the seven rows, for columns
// c .. c + count - 1.  The outputs are the object's own buffers, which
// nothing else reaches; __restrict lets the loop vectorise without alias
// tests.
inline void Summarise(const uint8_t* const* rows, int32_t c, int32_t count, int16_t* __restrict most,
                      int16_t* __restrict fewest) {
    const uint8_t* const r0 = rows[0] + c;
    const uint8_t* const r1 = rows[1] + c;
    const uint8_t* const r2 = rows[2] + c;
    const uint8_t* const r3 = rows[3] + c;
    const uint8_t* const r4 = rows[4] + c;
    const uint8_t* const r5 = rows[5] + c;
    const uint8_t* const r6 = rows[6] + c;
    most += c;
    fewest += c;
    for (int32_t i = 0; i < count; ++i) {
        most[i] = static_cast<int16_t>(std::max({r0[i], r1[i], r2[i], r3[i], r4[i], r5[i], r6[i]}));
        fewest[i] = std::min({Weighted(r0[i], kRowWeight[0]), Weighted(r1[i], kRowWeight[1]),
                              Weighted(r2[i], kRowWeight[2]), Weighted(r3[i], kRowWeight[3]),
                              Weighted(r4[i], kRowWeight[4]), Weighted(r5[i], kRowWeight[5]),
                              Weighted(r6[i], kRowWeight[6])});
    }
}

#ifdef VRX_SSE2
inline void WindowExtremesSse2(const int16_t* most, const int16_t* fewest, int16_t* hi, int16_t* lo) {
    __m128i largest = _mm_setzero_si128();
    __m128i least = _mm_set1_epi16(kLargestGray);
    for (int32_t k = 0; k < BusyRunExtremes::kSpan; ++k) {
        const __m128i columnMost = _mm_loadu_si128(reinterpret_cast<const __m128i*>(most + k));
        const __m128i columnFewest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fewest + k));
        largest = _mm_max_epi16(largest, columnMost);
        const __m128i scale = _mm_set1_epi16(static_cast<int16_t>(kColumnScale[k]));
        least = _mm_min_epi16(least, _mm_mulhi_epu16(columnFewest, scale));  // <= 296: positive as int16
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), largest);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), least);
}
#endif

inline void PortableWindowExtremes(const int16_t* most, const int16_t* fewest, int16_t* hi, int16_t* lo) {
    constexpr uint32_t kHighHalfShift = 16;
    for (int32_t l = 0; l < kLanes; ++l) {
        hi[l] = 0;
        lo[l] = kLargestGray;
    }
    for (int32_t k = 0; k < BusyRunExtremes::kSpan; ++k)
        for (int32_t l = 0; l < kLanes; ++l) {
            hi[l] = std::max(hi[l], most[k + l]);
            const auto weighted = static_cast<int16_t>(
                (uint32_t{static_cast<uint16_t>(fewest[k + l])} * kColumnScale[k]) >> kHighHalfShift);
            lo[l] = std::min(lo[l], weighted);
        }
}

// flags[l] for the first `lanes` centres: dark side (2) when hi - g > g - lo,
// else light side (3).
inline void PortableSides(const uint8_t* gray, const int16_t* hi, const int16_t* lo, int32_t lanes, uint8_t* flags) {
    for (int32_t l = 0; l < lanes; ++l) {
        const int16_t g = gray[l];
        flags[l] = hi[l] - g > g - lo[l] ? kFlagDark : kFlagLight;
    }
}

#ifdef VRX_SSE2
// The same for eight centres at once (all differences fit 16 bits); the
// flags of fewer lanes go out through a copy.
inline void Sides(const uint8_t* gray, const int16_t* hi, const int16_t* lo, int32_t lanes, uint8_t* flags) {
    if (!UsesSse2Paths()) {
        PortableSides(gray, hi, lo, lanes, flags);
        return;
    }
    const __m128i g = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(gray)), _mm_setzero_si128());
    const __m128i above = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), g);
    const __m128i below = _mm_sub_epi16(g, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo)));
    // kFlagLight, less one where the pixel is on the dark side.
    const __m128i side = _mm_add_epi16(_mm_set1_epi16(kFlagLight), _mm_cmpgt_epi16(above, below));
    const __m128i bytes = _mm_packus_epi16(side, side);
    if (lanes == kLanes) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(flags), bytes);
        return;
    }
    uint8_t all[kLanes];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(all), bytes);
    std::copy(all, all + lanes, flags);
}
#else
inline void Sides(const uint8_t* gray, const int16_t* hi, const int16_t* lo, int32_t lanes, uint8_t* flags) {
    PortableSides(gray, hi, lo, lanes, flags);
}
#endif

// hi and lo of the eight centres whose windows start at column summary 0.
inline void WindowExtremes(const int16_t* most, const int16_t* fewest, int16_t* hi, int16_t* lo) {
#ifdef VRX_SSE2
    if (UsesSse2Paths()) {
        WindowExtremesSse2(most, fewest, hi, lo);
        return;
    }
#endif
    PortableWindowExtremes(most, fewest, hi, lo);
}

// Summaries of columns first .. end - 1: whole groups of columns while they
// stay inside the row, then singles.
VRX_PIXEL_LOOP void SummariseColumns(const uint8_t* const* rows, int32_t width, int32_t first, int32_t end,
                                     int16_t* most, int16_t* fewest) {
    int32_t c = first;
    for (; c < end && c + kColumnGroup <= width; c += kColumnGroup) Summarise(rows, c, kColumnGroup, most, fewest);
    if (c < end) Summarise(rows, c, end - c, most, fewest);
}

// Flags of pixels first .. end - 1 from their columns' summaries.
VRX_PIXEL_LOOP void FlagRun(const int16_t* most, const int16_t* fewest, int32_t first, int32_t end,
                            const uint8_t* referenceRow, uint8_t* flagRow) {
    for (int32_t x = first; x < end; x += kLanes) {
        int16_t hi[kLanes];
        int16_t lo[kLanes];
        WindowExtremes(most + x - kReach, fewest + x - kReach, hi, lo);
        Sides(referenceRow + x, hi, lo, std::min(kLanes, end - x), flagRow + x);
    }
}
}  // namespace

BusyRunExtremes::BusyRunExtremes(int32_t pageWidth) : width_(pageWidth) {
    const size_t entries = static_cast<size_t>(pageWidth) + kPadding;
    const size_t runs = static_cast<size_t>(pageWidth) / 2 + 1;
    if (!most_.Allocate(entries) || !fewest_.Allocate(entries) || !runs_.Allocate(runs)) {
        most_.Reset();
        fewest_.Reset();
        runs_.Reset();
    }
}

void BusyRunExtremes::SetRows(const uint8_t* const* rows) { std::copy(rows, rows + kSpan, rows_); }

void BusyRunExtremes::FlagRuns(const uint8_t* referenceRow, uint8_t* flagRow) {
    for (size_t i = 0; i < runCount_; ++i)
        SummariseColumns(rows_, width_, runs_[i].first - kReach, runs_[i].end + kReach, most_.get(), fewest_.get());
    for (size_t i = 0; i < runCount_; ++i)
        FlagRun(most_.get(), fewest_.get(), runs_[i].first, runs_[i].end, referenceRow, flagRow);
    runCount_ = 0;
}

}  // namespace vrx
