// The error diffusion of a band of rows as a wavefront in vector lanes.
//
// Each 16-bit lane diffuses one row of the band, trailing the lane above it
// by two pixels: at step s lane k decides pixel s - 2k of its row.  Every
// neighbour a pixel gathers is then already decided: its own row's two left
// neighbours at the two steps before, the row above's pixels x - 1, x and
// x + 1 at steps s - 3, s - 2 and s - 1 in the lane above, and the pixel two
// rows up at step s - 4 in the lane two above.  A step's errors are shifted
// by one lane (and by two) to reach the rows below; lane 0 takes its
// neighbours from the two rows before the band, held in the kept error rows.
// The errors of each step are summed into the sums of the steps they reach
// as soon as they are known, so that a step waits only for the terms of the
// step before it.  The arithmetic is the rule's, in 16-bit lanes: sums lie
// within 8 x 127 of 0 and values within -127 .. 382.
//
// Around the vector loop the band is laid out skewed, a step's lanes side by
// side: before it each row's tone levels (times 8, folded into the sum
// before its division) are written shifted by its lag and transposed eight
// rows at a time; after it each pixel's value limited to 0 .. 255 is
// transposed back sixteen rows at a time.  That value gives both the
// pixel's decision (white from 128) and its error (the value less 255 when
// white).  Pixels off a row get a tone that makes their value 255 and so
// their error 0, as the edge entries of the kept rows are.  Four steps with
// every lane off its row run first, so that the sums of the first pixels
// are started as every later pixel's are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/CpuLevel.h"
#include "filters/aas/DecisionMap.h"
#include "filters/aas/ErrorDiffusion.h"
#include "toolkit/RowLoops.h"

#ifdef VRX_SSE2
#ifdef VRX_AVX2_LOOPS
#include <immintrin.h>
#endif

namespace vrx {

namespace wavefront_detail {
constexpr uint32_t kLanes = 8;      // 16-bit lanes of a register
constexpr uint32_t kLeadSteps = 4;  // steps before lane 0's first pixel
constexpr uint32_t kLaneBits = 16;
constexpr int32_t kValueWhiteFrom = DiffusionRows::kWhiteFrom;
// A tone that gives a value of at least 255 even with the lowest sum, x 8.
constexpr int16_t kOffRowTone8 = DiffusionRows::kWeightSum * (kWhite - DiffusionRows::kLowestValue);
// The sum's division by 8 as a shift, after 7 is added to a negative sum:
// a lane of all ones shifted right leaves 7.
constexpr int kDivisionShift = 3;
constexpr int kTowardZeroShift = static_cast<int>(kLaneBits) - kDivisionShift;
// A lane of all ones shifted right leaves 255, the white output level.
constexpr int kOutWhiteShift = static_cast<int>(kLaneBits) - 8;

// The neighbours lane 0 takes from the two rows before the band, for each
// step s (from -kLeadSteps): the error of pixel s + 4 of the row two above
// in the low 16 bits and of pixel s + 2 of the row above in the high ones,
// 0 off the page.
VRX_PIXEL_LOOP void BandFeeds(const int8_t* __restrict twoUp, const int8_t* __restrict up, uint32_t width,
                              size_t steps, uint32_t* __restrict feeds) {
    constexpr uint32_t kLead = DiffusionRows::kLeadPad;
    for (size_t i = 0; i < steps; ++i) {
        const ptrdiff_t s = static_cast<ptrdiff_t>(i) - kLeadSteps;
        const ptrdiff_t twoUpX = s + 2 * DiffusionRows::kLag, upX = s + DiffusionRows::kLag;
        const int8_t a = twoUpX >= 0 && twoUpX < static_cast<ptrdiff_t>(width) ? twoUp[twoUpX + kLead] : 0;
        const int8_t b = upX >= 0 && upX < static_cast<ptrdiff_t>(width) ? up[upX + kLead] : 0;
        feeds[i] = static_cast<uint16_t>(a) | static_cast<uint32_t>(static_cast<uint16_t>(b)) << kLaneBits;
    }
}

#ifdef VRX_AVX2_LOOPS
// Tones x 8 of a row's pixels 32 at a time, looked up in registers: the
// tone table is sixteen pieces of sixteen levels, a pixel's piece chosen by
// its high four bits and its entry in the piece by a byte shuffle on its
// low four.  Returns the pixels done.
VRX_TARGET_AVX2 inline uint32_t ShuffleTonesAvx2(const uint8_t* gray, const uint8_t* tone, uint32_t width,
                                                 int16_t* row) {
    constexpr uint32_t kAtOnce = 32, kHalf = 16, kPieces = 16, kPieceLevels = 16, kPieceShift = 4, kTimes8 = 3;
    __m256i pieces[kPieces];
    for (uint32_t c = 0; c < kPieces; ++c)
        pieces[c] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tone + c * kPieceLevels)));
    const __m256i lowFour = _mm256_set1_epi8(kPieceLevels - 1);
    uint32_t x = 0;
    for (; width - x >= kAtOnce; x += kAtOnce) {
        const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gray + x));
        const __m256i entry = _mm256_and_si256(g, lowFour);
        const __m256i piece = _mm256_and_si256(_mm256_srli_epi16(g, kPieceShift), lowFour);
        __m256i t = _mm256_shuffle_epi8(pieces[0], entry);
        for (uint32_t c = 1; c < kPieces; ++c)
            t = _mm256_blendv_epi8(t, _mm256_shuffle_epi8(pieces[c], entry),
                                   _mm256_cmpeq_epi8(piece, _mm256_set1_epi8(static_cast<char>(c))));
        const __m256i low = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(t)), kTimes8);
        const __m256i high = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(t, 1)), kTimes8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x + kHalf), high);
    }
    return x;
}
#endif

// One row's tone levels x 8 at its steps: `lead` steps off the row, its
// pixels, then off the row up to `steps`; `tone8` holds each level's tone x
// 8.  With AVX2 they are looked up in registers; otherwise four pixels at a
// time from one read of the row, stored as one word (the lanes are
// little-endian): a plain loop would be turned by the compiler into
// emulated gathers, slower than this.
inline void ToneRow(const uint8_t* gray, const uint8_t* tone, const int16_t* tone8, uint32_t width, size_t lead,
                    size_t steps, int16_t* out) {
    constexpr uint32_t kFour = 4, kByte = 8;
    for (size_t i = 0; i < lead; ++i) out[i] = kOffRowTone8;
    int16_t* row = out + lead;
    uint32_t x = 0;
#ifdef VRX_AVX2_LOOPS
    if (ActiveCpuLevel() == CpuLevel::kAvx2) x = ShuffleTonesAvx2(gray, tone, width, row);
#endif
    for (; width - x >= kFour; x += kFour) {
        uint32_t levels;
        std::memcpy(&levels, gray + x, sizeof levels);
        uint64_t four = 0;
        for (uint32_t p = 0; p < kFour; ++p)
            four |= uint64_t{static_cast<uint16_t>(tone8[(levels >> (kByte * p)) & 0xFFu])} << (kLaneBits * p);
        std::memcpy(row + x, &four, sizeof four);
    }
    for (; x < width; ++x) row[x] = tone8[gray[x]];
    for (size_t i = lead + width; i < steps; ++i) out[i] = kOffRowTone8;
}

// Transposes n vectors by rounds of pairing vector j with vector j + n / 2,
// low halves then high halves interleaved: log2(n) rounds with the
// element's own unpacking transpose n x n elements.
template <size_t N, __m128i (*Low)(__m128i, __m128i), __m128i (*High)(__m128i, __m128i)>
inline void Transpose(__m128i (&v)[N]) {
    for (size_t round = 1; round < N; round *= 2) {
        __m128i out[N];
        for (size_t j = 0; j < N / 2; ++j) {
            out[2 * j] = Low(v[j], v[j + N / 2]);
            out[2 * j + 1] = High(v[j], v[j + N / 2]);
        }
        for (size_t j = 0; j < N; ++j) v[j] = out[j];
    }
}
inline __m128i Low16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
inline __m128i High16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
inline __m128i Low8(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
inline __m128i High8(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }

// Tone rows (`stride` entries apart) to steps of `rows` lanes, eight rows
// and eight steps at a time; `steps` is a multiple of 8.
VRX_PIXEL_LOOP void SkewTones(const int16_t* __restrict toneRows, size_t stride, uint32_t rows, size_t steps,
                              int16_t* __restrict skewed) {
    for (uint32_t r = 0; r < rows; r += kLanes)
        for (size_t i = 0; i < steps; i += kLanes) {
            __m128i v[kLanes];
            for (uint32_t k = 0; k < kLanes; ++k)
                v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(toneRows + (r + k) * stride + i));
            Transpose<kLanes, Low16, High16>(v);
            for (uint32_t d = 0; d < kLanes; ++d)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(skewed + (i + d) * rows + r), v[d]);
        }
}

// The reverse for the values, bytes, sixteen rows and steps at a time;
// `rows` and `steps` are multiples of 16.
constexpr uint32_t kByteLanes = 16;
VRX_PIXEL_LOOP void UnskewValues(const uint8_t* __restrict skewed, uint32_t rows, size_t steps, size_t stride,
                                 uint8_t* __restrict valueRows) {
    for (uint32_t r = 0; r < rows; r += kByteLanes)
        for (size_t i = 0; i < steps; i += kByteLanes) {
            __m128i v[kByteLanes];
            for (uint32_t d = 0; d < kByteLanes; ++d)
                v[d] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(skewed + (i + d) * rows + r));
            Transpose<kByteLanes, Low8, High8>(v);
            for (uint32_t k = 0; k < kByteLanes; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(valueRows + (r + k) * stride + i), v[k]);
        }
}

// Decisions of limited values: white from 128.
VRX_PIXEL_LOOP void ValueDecisions(const uint8_t* __restrict values, size_t n, uint8_t* __restrict decisions) {
    for (size_t i = 0; i < n; ++i)
        decisions[i] = static_cast<uint8_t>(kDecideBlack + (values[i] >= kValueWhiteFrom ? 1 : 0));
}

// Errors of limited values: the value less 255 where white.
VRX_PIXEL_LOOP void ValueErrors(const uint8_t* __restrict values, size_t n, int8_t* __restrict errors) {
    for (size_t i = 0; i < n; ++i)
        errors[i] = static_cast<int8_t>(values[i] >= kValueWhiteFrom ? values[i] - kWhite : values[i]);
}

// The vector loop: `tone8` holds kLanes x Registers tone levels x 8 for each
// step, `values` receives as many limited values; Registers is even.
template <uint32_t Registers>
VRX_PIXEL_LOOP void WavefrontSteps(const int16_t* __restrict tone8, const uint32_t* __restrict feeds, size_t steps,
                                   uint8_t* __restrict values) {
    constexpr uint32_t kRows = kLanes * Registers;
    // Per register: the terms of the next step's sum that wait on this
    // step's errors (`next`), and the sums gathered so far for this step
    // and the three after it.
    __m128i next[Registers], sum0[Registers], sum1[Registers], sum2[Registers], sum3[Registers];
    for (uint32_t j = 0; j < Registers; ++j)
        next[j] = sum0[j] = sum1[j] = sum2[j] = sum3[j] = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi16(kWhite);
    const __m128i belowWhite = _mm_set1_epi16(kValueWhiteFrom - 1);
    for (size_t i = 0; i < steps; ++i) {
        const __m128i feed = _mm_cvtsi32_si128(static_cast<int32_t>(feeds[i]));
        __m128i value[Registers];
        __m128i lastError = zero;  // of the register before, at this step
        for (uint32_t j = 0; j < Registers; ++j) {
            // The sum is next + sum0; its sign decides the rounding toward
            // zero of the division by 8, into which the tone is folded.
            const __m128i t8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tone8 + i * kRows + j * kLanes));
            const __m128i negative = _mm_cmpgt_epi16(_mm_sub_epi16(zero, sum0[j]), next[j]);
            const __m128i toward = _mm_srli_epi16(negative, kTowardZeroShift);
            const __m128i sum8 = _mm_add_epi16(_mm_add_epi16(next[j], _mm_add_epi16(sum0[j], t8)), toward);
            const __m128i v = _mm_srai_epi16(sum8, kDivisionShift);
            const __m128i limited = _mm_min_epi16(_mm_max_epi16(v, zero), white);
            const __m128i outWhite = _mm_srli_epi16(_mm_cmpgt_epi16(v, belowWhite), kOutWhiteShift);
            const __m128i error = _mm_sub_epi16(limited, outWhite);
            value[j] = limited;
            // The errors one and two lanes down (the rows below), lane 0 of
            // the first register from the rows before the band.
            const __m128i inOne = j == 0 ? _mm_srli_epi32(feed, kLaneBits) : _mm_srli_si128(lastError, 2 * (kLanes - 1));
            const __m128i inTwo = j == 0 ? feed : _mm_srli_si128(lastError, 2 * (kLanes - 2));
            const __m128i down = _mm_or_si128(_mm_slli_si128(error, 2), inOne);
            const __m128i downTwo = _mm_or_si128(_mm_slli_si128(error, 4), inTwo);
            lastError = error;
            // The next step gathers 2 e(x - 1) + e(x + 1, row above); the
            // one after e(x - 2) + 2 e(x, row above); then e(x - 1, row
            // above); then e(x, two rows above).
            next[j] = _mm_add_epi16(_mm_add_epi16(error, error), down);
            sum0[j] = sum1[j];
            sum1[j] = _mm_add_epi16(sum2[j], _mm_add_epi16(error, _mm_add_epi16(down, down)));
            sum2[j] = _mm_add_epi16(sum3[j], down);
            sum3[j] = downTwo;
        }
        for (uint32_t p = 0; p < Registers / 2; ++p)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i * kRows + p * 2 * kLanes),
                             _mm_packus_epi16(value[2 * p], value[2 * p + 1]));
    }
}
#ifdef VRX_AVX2_LOOPS
// The vector loop in registers of sixteen lanes, Registers of them: the
// same steps and layout as WavefrontSteps with twice the registers.  A
// shift by lanes crosses the halves of a register: the half below each one
// (the register's own low half, or the high half of the register before,
// or the rows before the band for the first) is paired with it first.
template <uint32_t Registers>
VRX_TARGET_AVX2 void WavefrontStepsAvx2(const int16_t* tone8, const uint32_t* feeds, size_t steps, uint8_t* values) {
    constexpr uint32_t kWideLanes = 2 * kLanes;
    constexpr uint32_t kRows = kWideLanes * Registers;
    constexpr int kBelowHalves = 0x03;    // low half from the high half of the second operand, high from the first's low
    constexpr int kOrderHalves = 0xD8;    // 64-bit pieces 0, 2, 1, 3: undoes the in-half order of a pack
    constexpr int kOneLane = 14, kTwoLanes = 12;  // byte offsets of the alignment for shifts by one and two lanes
    constexpr int kFeedBytes = 12;        // the feed to the top of a half
    __m256i next[Registers], sum0[Registers], sum1[Registers], sum2[Registers], sum3[Registers];
    for (uint32_t j = 0; j < Registers; ++j)
        next[j] = sum0[j] = sum1[j] = sum2[j] = sum3[j] = _mm256_setzero_si256();
    const __m256i zero = _mm256_setzero_si256();
    const __m256i white = _mm256_set1_epi16(kWhite);
    const __m256i belowWhite = _mm256_set1_epi16(kValueWhiteFrom - 1);
    for (size_t i = 0; i < steps; ++i) {
        // The rows before the band as the high half of a register below
        // the first: lane 14 two rows up, lane 15 one row up.
        const __m128i feed = _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int32_t>(feeds[i])), kFeedBytes);
        __m256i lastError = _mm256_inserti128_si256(zero, feed, 1);
        __m256i value[Registers];
        for (uint32_t j = 0; j < Registers; ++j) {
            const __m256i t8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tone8 + i * kRows + j * kWideLanes));
            const __m256i negative = _mm256_cmpgt_epi16(_mm256_sub_epi16(zero, sum0[j]), next[j]);
            const __m256i toward = _mm256_srli_epi16(negative, kTowardZeroShift);
            const __m256i sum8 = _mm256_add_epi16(_mm256_add_epi16(next[j], _mm256_add_epi16(sum0[j], t8)), toward);
            const __m256i v = _mm256_srai_epi16(sum8, kDivisionShift);
            const __m256i limited = _mm256_min_epi16(_mm256_max_epi16(v, zero), white);
            const __m256i outWhite = _mm256_srli_epi16(_mm256_cmpgt_epi16(v, belowWhite), kOutWhiteShift);
            const __m256i error = _mm256_sub_epi16(limited, outWhite);
            value[j] = limited;
            const __m256i below = _mm256_permute2x128_si256(error, lastError, kBelowHalves);
            const __m256i down = _mm256_alignr_epi8(error, below, kOneLane);
            const __m256i downTwo = _mm256_alignr_epi8(error, below, kTwoLanes);
            lastError = error;
            next[j] = _mm256_add_epi16(_mm256_add_epi16(error, error), down);
            sum0[j] = sum1[j];
            sum1[j] = _mm256_add_epi16(sum2[j], _mm256_add_epi16(error, _mm256_add_epi16(down, down)));
            sum2[j] = _mm256_add_epi16(sum3[j], down);
            sum3[j] = downTwo;
        }
        for (uint32_t p = 0; p < Registers / 2; ++p)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i * kRows + p * 2 * kWideLanes),
                                _mm256_permute4x64_epi64(_mm256_packus_epi16(value[2 * p], value[2 * p + 1]), kOrderHalves));
        if (Registers % 2 == 1)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i * kRows + (Registers - 1) * kWideLanes),
                             _mm256_castsi256_si128(_mm256_permute4x64_epi64(
                                 _mm256_packus_epi16(value[Registers - 1], value[Registers - 1]), kOrderHalves)));
    }
}
#endif

}  // namespace wavefront_detail

// Work arrays of a band, for rows of a given width (Entries).
struct WavefrontBuffers {
    int16_t* toneRows;   // tone levels x 8 of each row at each step
    int16_t* tone8;      // the same, a step's rows side by side
    uint8_t* values;     // limited values, a step's rows side by side
    uint8_t* valueRows;  // the same, row by row
    uint32_t* feeds;     // one per step
};

// Diffuses bands of kRows rows.
template <uint32_t Registers>
class DiffusionWavefront {
public:
    static_assert(Registers % 2 == 0, "values are stored and transposed sixteen rows at a time");
    static constexpr uint32_t kRows = wavefront_detail::kLanes * Registers;

    // Steps of a band of rows of `width` pixels, rounded up to whole
    // transposed blocks; every array holds kRows entries a step but the
    // feeds, one.
    static constexpr size_t Steps(uint32_t width) {
        constexpr size_t kBlock = wavefront_detail::kByteLanes;
        const size_t steps = wavefront_detail::kLeadSteps + static_cast<size_t>(width) + DiffusionRows::kLag * (kRows - 1);
        return (steps + kBlock - 1) / kBlock * kBlock;
    }

    DiffusionWavefront(uint32_t width, const WavefrontBuffers& buffers) : width_(width), b_(buffers) {}

    // Diffuses the kRows rows `gray` after the rows `rows` holds, gives each
    // pixel's decision in `diffused` and leaves the band's last two rows of
    // errors in `rows` as the rows above the next one.
    void DiffuseBand(const uint8_t* const* gray, const uint8_t* tone, DiffusionRows& rows, uint8_t* const* diffused) {
        using namespace wavefront_detail;
        const size_t steps = Steps(width_);
        int16_t tone8[kGrayLevels];
        for (uint32_t level = 0; level < kGrayLevels; ++level) tone8[level] = static_cast<int16_t>(8 * tone[level]);
        for (uint32_t k = 0; k < kRows; ++k) ToneRow(gray[k], tone, tone8, width_, Lead(k), steps, b_.toneRows + k * steps);
        RunPixelLoop<SkewTones>(b_.toneRows, steps, kRows, steps, b_.tone8);
        RunPixelLoop<BandFeeds>(rows.TwoUp(), rows.Up(), width_, steps, b_.feeds);
#ifdef VRX_AVX2_LOOPS
        if (ActiveCpuLevel() == CpuLevel::kAvx2)
            WavefrontStepsAvx2<Registers / 2>(b_.tone8, b_.feeds, steps, b_.values);
        else
#endif
            WavefrontSteps<Registers>(b_.tone8, b_.feeds, steps, b_.values);
        RunPixelLoop<UnskewValues>(b_.values, kRows, steps, steps, b_.valueRows);
        for (uint32_t k = 0; k < kRows; ++k)
            RunPixelLoop<ValueDecisions>(ValuesOf(k), width_, diffused[k]);
        RunPixelLoop<ValueErrors>(ValuesOf(kRows - 2), width_, rows.TwoUp() + DiffusionRows::kLeadPad);
        RunPixelLoop<ValueErrors>(ValuesOf(kRows - 1), width_, rows.Up() + DiffusionRows::kLeadPad);
    }

private:
    // The step of row k's first pixel.
    static constexpr size_t Lead(uint32_t k) { return wavefront_detail::kLeadSteps + DiffusionRows::kLag * k; }
    const uint8_t* ValuesOf(uint32_t k) const { return b_.valueRows + k * Steps(width_) + Lead(k); }

    uint32_t width_;
    WavefrontBuffers b_;
};

}  // namespace vrx

#endif  // VRX_SSE2
