// Side of the edge for the busy pixels of a row (see BusyRunExtremes.h).
//
// Each level has its own pair of kernels for a group of sixteen columns:
// one summarises the columns, one flags the centres (portable loops; SSE2 in
// two halves of eight 16-bit lanes; AVX2 in one vector of sixteen).  A row
// narrower than a group and its window is flagged one pixel at a time.
#include "toolkit/stats/BusyRunExtremes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/BitScan.h"
#include "core/CpuLevel.h"
#include "toolkit/RowLoops.h"
#include "toolkit/stats/CFilterVarianceFlag.h"

#ifdef VRX_AVX2_LOOPS
#include <immintrin.h>
#endif

namespace vrx {

namespace {
using Run = BusyRunExtremes::Run;

constexpr int32_t kReach = BusyRunExtremes::kReach;
constexpr int32_t kSpan = BusyRunExtremes::kSpan;
constexpr int16_t kRowWeight[kSpan] = {69, 67, 65, 64, 65, 67, 69};
// p * wr * wc / 4096 as the high half of (p * wr) * (16 * wc): the same integer.
constexpr uint32_t kColumnScale[kSpan] = {16 * 69, 16 * 67, 16 * 65, 16 * 64, 16 * 65, 16 * 67, 16 * 69};
constexpr uint32_t kHighHalfShift = 16;
constexpr int16_t kLargestGray = 255;
constexpr int16_t kAboveEveryWeighted = INT16_MAX;  // p * wr <= 255 * 69 stays below
constexpr int32_t kGroup = 16;  // centres flagged together, columns summarised together
constexpr int32_t kHalf = kGroup / 2;  // the columns a run's windows reach past its last whole group fit a half
// Column buffers reach this far past the page: a group of columns that
// starts inside the row and the windows of a group of centres may run over.
constexpr int32_t kPadding = kGroup + 2 * kReach;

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

// The flag of one centre whose window starts at column summary 0: 0 where
// it is not marked busy, else dark side (2) when hi - g > g - lo, else
// light side (3).
inline uint8_t PortableFlag(const int16_t* most, const int16_t* fewest, uint8_t gray, uint8_t mark) {
    if (mark == kFlagFlat) return kFlagFlat;
    int16_t hi = 0;
    int16_t lo = kLargestGray;
    for (int32_t k = 0; k < kSpan; ++k) {
        hi = std::max(hi, most[k]);
        const auto weighted = static_cast<int16_t>(
            (uint32_t{static_cast<uint16_t>(fewest[k])} * kColumnScale[k]) >> kHighHalfShift);
        lo = std::min(lo, weighted);
    }
    const int16_t g = gray;
    return hi - g > g - lo ? kFlagDark : kFlagLight;
}

// Flags of the sixteen centres x .. x + 15 of a group, written over their
// marks.
inline void PortableGroup(const int16_t* most, const int16_t* fewest, const uint8_t* gray, uint8_t* flags) {
    for (int32_t l = 0; l < kGroup; ++l) flags[l] = PortableFlag(most + l, fewest + l, gray[l], flags[l]);
}

#ifdef VRX_SSE2
// Summaries of the sixteen columns c .. c + 15: byte maxima, and 16-bit
// minima of p * wr in two halves of eight.
inline void SummariseGroupSse2(const uint8_t* const* rows, int32_t c, int16_t* most, int16_t* fewest) {
    const __m128i zero = _mm_setzero_si128();
    __m128i largest = zero;
    __m128i leastLow = _mm_set1_epi16(kAboveEveryWeighted);
    __m128i leastHigh = leastLow;
    for (int32_t k = 0; k < kSpan; ++k) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + c));
        const __m128i weight = _mm_set1_epi16(kRowWeight[k]);
        largest = _mm_max_epu8(largest, p);
        leastLow = _mm_min_epi16(leastLow, _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), weight));
        leastHigh = _mm_min_epi16(leastHigh, _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), weight));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(most + c), _mm_unpacklo_epi8(largest, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(most + c + kHalf), _mm_unpackhi_epi8(largest, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fewest + c), leastLow);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fewest + c + kHalf), leastHigh);
}

// The same for the eight columns c .. c + 7 (also the AVX2 level's half).
inline void SummariseHalfSse2(const uint8_t* const* rows, int32_t c, int16_t* most, int16_t* fewest) {
    const __m128i zero = _mm_setzero_si128();
    __m128i largest = zero;
    __m128i least = _mm_set1_epi16(kAboveEveryWeighted);
    for (int32_t k = 0; k < kSpan; ++k) {
        const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k] + c));
        largest = _mm_max_epu8(largest, p);
        least = _mm_min_epi16(least, _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), _mm_set1_epi16(kRowWeight[k])));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(most + c), _mm_unpacklo_epi8(largest, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fewest + c), least);
}

// 16-bit sides of eight centres: kFlagLight, less one where hi - g > g - lo
// (all differences fit 16 bits).
inline __m128i SidesSse2(const int16_t* most, const int16_t* fewest, __m128i g) {
    __m128i largest = _mm_setzero_si128();
    __m128i least = _mm_set1_epi16(kLargestGray);
    for (int32_t k = 0; k < kSpan; ++k) {
        const __m128i columnMost = _mm_loadu_si128(reinterpret_cast<const __m128i*>(most + k));
        const __m128i columnFewest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fewest + k));
        largest = _mm_max_epi16(largest, columnMost);
        const __m128i scale = _mm_set1_epi16(static_cast<int16_t>(kColumnScale[k]));
        least = _mm_min_epi16(least, _mm_mulhi_epu16(columnFewest, scale));  // <= 296: positive as int16
    }
    const __m128i above = _mm_sub_epi16(largest, g);
    const __m128i below = _mm_sub_epi16(g, least);
    return _mm_add_epi16(_mm_set1_epi16(kFlagLight), _mm_cmpgt_epi16(above, below));
}

// The group's sides as two halves of eight, kept where marked busy.
inline void GroupSse2(const int16_t* most, const int16_t* fewest, const uint8_t* gray, uint8_t* flags) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i grayBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gray));
    const __m128i low = SidesSse2(most, fewest, _mm_unpacklo_epi8(grayBytes, zero));
    const __m128i high = SidesSse2(most + kHalf, fewest + kHalf, _mm_unpackhi_epi8(grayBytes, zero));
    const __m128i quiet = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(flags)), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(flags), _mm_andnot_si128(quiet, _mm_packus_epi16(low, high)));
}
#endif

#ifdef VRX_AVX2_LOOPS
// The same summaries in one vector of sixteen 16-bit lanes.
VRX_TARGET_AVX2 inline void SummariseGroupAvx2(const uint8_t* const* rows, int32_t c, int16_t* most,
                                               int16_t* fewest) {
    __m128i largest = _mm_setzero_si128();
    __m256i least = _mm256_set1_epi16(kAboveEveryWeighted);
    for (int32_t k = 0; k < kSpan; ++k) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + c));
        largest = _mm_max_epu8(largest, p);
        least = _mm256_min_epi16(least, _mm256_mullo_epi16(_mm256_cvtepu8_epi16(p), _mm256_set1_epi16(kRowWeight[k])));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(most + c), _mm256_cvtepu8_epi16(largest));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fewest + c), least);
}

// The sides of sixteen centres in one vector of 16-bit lanes.
VRX_TARGET_AVX2 inline void GroupAvx2(const int16_t* most, const int16_t* fewest, const uint8_t* gray,
                                      uint8_t* flags) {
    __m256i largest = _mm256_setzero_si256();
    __m256i least = _mm256_set1_epi16(kLargestGray);
    for (int32_t k = 0; k < kSpan; ++k) {
        const __m256i columnMost = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(most + k));
        const __m256i columnFewest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fewest + k));
        largest = _mm256_max_epi16(largest, columnMost);
        const __m256i scale = _mm256_set1_epi16(static_cast<int16_t>(kColumnScale[k]));
        least = _mm256_min_epi16(least, _mm256_mulhi_epu16(columnFewest, scale));
    }
    const __m256i g = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(gray)));
    const __m256i above = _mm256_sub_epi16(largest, g);
    const __m256i below = _mm256_sub_epi16(g, least);
    const __m256i sides = _mm256_add_epi16(_mm256_set1_epi16(kFlagLight), _mm256_cmpgt_epi16(above, below));
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(sides), _mm256_extracti128_si256(sides, 1));
    const __m128i quiet =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(flags)), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(flags), _mm_andnot_si128(quiet, bytes));
}
#endif

// What one row's runs are flagged from and into.
struct RowJob {
    const uint8_t* const* rows;  // the seven reference rows
    int32_t width;
    const Run* runs;
    size_t runCount;
    int16_t* most;
    int16_t* fewest;
    const uint8_t* gray;  // the reference row
    uint8_t* flags;       // marks in, flags out
};

// All runs' columns summarised, then all runs flagged, with one level's
// kernels.  A run of n groups reads 16n + 6 columns: n groups of them and a
// half.  A group or half that would run past the row is moved left to end
// with it: its columns' summaries are stored again, unchanged.
template <auto SummariseGroup, auto SummariseHalf, auto FlagGroup>
VRX_PIXEL_LOOP void FlagRunsWith(const RowJob& job) {
    const int32_t lastGroup = job.width - kGroup;
    const int32_t lastHalf = job.width - kHalf;
    for (size_t i = 0; i < job.runCount; ++i) {
        const int32_t end = job.runs[i].end + kReach;
        int32_t c = job.runs[i].first - kReach;
        for (; end - c > kHalf; c += kGroup) SummariseGroup(job.rows, std::min(c, lastGroup), job.most, job.fewest);
        if (c < end) SummariseHalf(job.rows, std::min(c, lastHalf), job.most, job.fewest);
    }
    for (size_t i = 0; i < job.runCount; ++i)
        for (int32_t x = job.runs[i].first; x < job.runs[i].end; x += kGroup)
            FlagGroup(job.most + x - kReach, job.fewest + x - kReach, job.gray + x, job.flags + x);
}

inline void PortableSummariseGroup(const uint8_t* const* rows, int32_t c, int16_t* most, int16_t* fewest) {
    Summarise(rows, c, kGroup, most, fewest);
}

inline void PortableSummariseHalf(const uint8_t* const* rows, int32_t c, int16_t* most, int16_t* fewest) {
    Summarise(rows, c, kHalf, most, fewest);
}

#ifdef VRX_AVX2_LOOPS
VRX_TARGET_AVX2 void FlagRunsAvx2(const RowJob& job) { FlagRunsWith<SummariseGroupAvx2, SummariseHalfSse2, GroupAvx2>(job); }
#endif
#ifdef VRX_SSE2
void FlagRunsSse2(const RowJob& job) { FlagRunsWith<SummariseGroupSse2, SummariseHalfSse2, GroupSse2>(job); }
#endif
void PortableFlagRuns(const RowJob& job) { FlagRunsWith<PortableSummariseGroup, PortableSummariseHalf, PortableGroup>(job); }

constexpr int32_t kMaskGroups = 64;  // groups tested into one 64-bit mask

// Whether any of the n marks from `marks` on is busy.
inline bool AnyMarked(const uint8_t* marks, int32_t n) {
    constexpr int32_t kWordBytes = 8;
    int32_t i = 0;
    for (; i + kWordBytes <= n; i += kWordBytes) {
        uint64_t word;
        std::memcpy(&word, marks + i, kWordBytes);
        if (word != 0) return true;
    }
    for (; i < n; ++i)
        if (marks[i] != kFlagFlat) return true;
    return false;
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

void BusyRunExtremes::FindRuns(const uint8_t* flagRow) {
    runCount_ = 0;
    const int32_t interiorEnd = width_ - kReach;
    const int32_t groups = (interiorEnd - kReach) / kGroup;
    // Up to 64 groups at a time: one bit per group that holds a busy pixel;
    // the runs are then the stretches of set bits.
    for (int32_t base = 0; base < groups; base += kMaskGroups) {
        const int32_t count = std::min(kMaskGroups, groups - base);
        const uint8_t* marks = flagRow + kReach + base * kGroup;
        uint64_t busy = 0;
        for (int32_t g = 0; g < count; ++g) busy |= uint64_t{AnyMarked(marks + g * kGroup, kGroup)} << g;
        while (busy != 0) {
            const int32_t start = static_cast<int32_t>(TrailingZeros(busy));
            const uint64_t fromStart = busy >> start;
            const int32_t length = ~fromStart == 0 ? kMaskGroups - start : static_cast<int32_t>(TrailingZeros(~fromStart));
            busy = length + start == kMaskGroups ? 0 : busy & (~uint64_t{0} << (start + length));
            const int32_t first = kReach + (base + start) * kGroup;
            const int32_t end = first + length * kGroup;
            if (runCount_ > 0 && runs_[runCount_ - 1].end == first)
                runs_[runCount_ - 1].end = end;
            else
                runs_[runCount_++] = Run{first, end};
        }
    }
    // The centres left over form one more group, moved left to end with the
    // interior; the centres it shares with the group before get the same
    // flags again (a flag marks its pixel busy just as a mark does).
    const int32_t rest = kReach + groups * kGroup;
    if (rest < interiorEnd && AnyMarked(flagRow + rest, interiorEnd - rest))
        runs_[runCount_++] = Run{interiorEnd - kGroup, interiorEnd};
}

void BusyRunExtremes::FlagRow(const uint8_t* referenceRow, uint8_t* flagRow) {
    int16_t* const most = most_.get();
    int16_t* const fewest = fewest_.get();
    if (width_ < kGroup + 2 * kReach) {
        // Fewer interior columns than a group: one by one.
        Summarise(rows_, 0, width_, most, fewest);
        for (int32_t x = kReach; x < width_ - kReach; ++x)
            flagRow[x] = PortableFlag(most + x - kReach, fewest + x - kReach, referenceRow[x], flagRow[x]);
        return;
    }
    FindRuns(flagRow);
    const RowJob job{rows_, width_, runs_.get(), runCount_, most, fewest, referenceRow, flagRow};
#ifdef VRX_AVX2_LOOPS
    if (ActiveCpuLevel() == CpuLevel::kAvx2) {
        FlagRunsAvx2(job);
        return;
    }
#endif
#ifdef VRX_SSE2
    if (UsesSse2Paths()) {
        FlagRunsSse2(job);
        return;
    }
#endif
    PortableFlagRuns(job);
}

}  // namespace vrx
