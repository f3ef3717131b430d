// Binarization with a local mean and variance test (see CFilterVarianceBin.h).
//
// The window sums come from rolling column sums (VarianceColumnSums.h): per
// page row one row of column sums of the variance window (values and
// squares) and one of the mean window, which is the variance window's own
// when the radii are equal.  A window sum is then the plain sum of 2r + 1
// neighbouring column sums, exact however it is added up.
//
// Where a pixel reaches the threshold alike as it is and pushed either way,
// its windows cannot change its decision.  The row goes in groups of
// kGroup pixels: a group whose pixels are all so decided is written from
// the pixel values alone.  With AVX2 a group is told apart by two ranges of
// levels (SettledLevels), 32 byte compares each, and its eight-pixel parts
// that hold an undecided pixel are decided from their windows, eight at a
// time, each window summed from its column sums; the bits go straight from
// the masks to the page.  Without AVX2 an undecided group gets running sums
// along its stretch of column sums, and each window sum is one difference of
// them, in a loop that vectorises.
#include "toolkit/stats/CFilterVarianceBin.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/LittleEndian.h"
#include "core/PageView.h"
#include "core/PixelLimits.h"
#include "platform/WorkBuffer.h"
#include "toolkit/RowLoops.h"
#include "toolkit/stats/VarianceColumnSums.h"

#ifdef VRX_AVX2_LOOPS
#include <immintrin.h>
#endif

namespace vrx {

namespace {
constexpr uint32_t kBitsPerByte = 8;
constexpr size_t kGroup = 32;

// The column sums of one page row's windows; entry x is column x, and the
// entries reach the radius past either edge.
struct RowWindows {
    const uint16_t* sums;     // variance window: values
    const uint32_t* squares;  // variance window: squares
    const uint16_t* means;    // mean window: values
    uint32_t varianceRadius;
    uint32_t meanRadius;
};

// What decides a pixel from its windows.
struct DecisionRule {
    uint32_t varianceArea;  // Nv
    uint32_t meanArea;      // Nm
    uint32_t busyLimit;     // limit * Nv^2, modulo 2^32
    uint16_t up;
    uint16_t down;
    int16_t limit;
};

// The decision of a pixel of value g: g itself, or pushed up or down, kept
// to 16 bits and compared as signed.
VRX_PIXEL_LOOP bool Reaches(uint32_t value, int16_t limit) {
    return static_cast<int16_t>(static_cast<uint16_t>(value)) >= limit;
}

VRX_PIXEL_LOOP bool DecideFromSums(uint32_t g, uint32_t s, uint32_t q, uint32_t mean, const DecisionRule& r) {
    const bool busy = q * r.varianceArea - s * s >= r.busyLimit;
    const bool aboveMean = g * r.meanArea > mean;
    const uint32_t v = busy ? (aboveMean ? g + r.up : g - r.down) : g;
    return Reaches(v, r.limit);
}

// Sum of the column sums of columns x - radius .. x + radius.
template <typename Sum>
inline uint32_t WindowSum(const Sum* columns, size_t x, uint32_t radius) {
    const Sum* first = columns + static_cast<ptrdiff_t>(x) - static_cast<ptrdiff_t>(radius);
    uint32_t sum = 0;
    for (uint32_t d = 0; d <= 2 * radius; ++d) sum += first[d];
    return sum;
}

// light[x] for x in from .. to - 1 from the windows, each summed from its
// column sums: for the few pixels after the last whole byte.
void DecideByWindows(const RowWindows& w, const DecisionRule& r, const uint8_t* source, size_t from, size_t to,
                     uint8_t* light) {
    for (size_t x = from; x < to; ++x) {
        const uint32_t s = WindowSum(w.sums, x, w.varianceRadius);
        const uint32_t q = WindowSum(w.squares, x, w.varianceRadius);
        const uint32_t mean = WindowSum(w.means, x, w.meanRadius);
        light[x] = DecideFromSums(source[x], s, q, mean, r) ? 1 : 0;
    }
}

// Writes the pixels' own decisions; true when a push would change one.
VRX_PIXEL_LOOP bool DecideAsTheyAre(const uint8_t* source, size_t count, uint16_t up, uint16_t down, int16_t limit,
                                    uint8_t* __restrict light) {
    uint8_t open = 0;
    for (size_t x = 0; x < count; ++x) {
        const uint32_t g = source[x];
        const bool plain = Reaches(g, limit);
        light[x] = plain ? 1 : 0;
        open |= static_cast<uint8_t>(int{Reaches(g + up, limit) != plain} | int{Reaches(g - down, limit) != plain});
    }
    return open != 0;
}

// Running sums along a stretch of column sums: prefix[from + i] is the sum
// of the column sums of columns from - radius .. from - radius + i - 1, so
// that the window of x in from .. from + count - 1 sums to
// prefix[x + 2 radius + 1] - prefix[x] (exact modulo 2^32).
template <typename Sum>
void PrefixStretch(const Sum* columns, size_t from, size_t count, uint32_t radius, uint32_t* prefix) {
    const Sum* first = columns + static_cast<ptrdiff_t>(from) - static_cast<ptrdiff_t>(radius);
    uint32_t* out = prefix + from;
    uint32_t running = 0;
    out[0] = 0;
    for (size_t i = 0; i < count + 2 * size_t{radius}; ++i) {
        running += first[i];
        out[i + 1] = running;
    }
}

// The running sums of one row's three rows of column sums.
struct RowPrefixes {
    uint32_t* sums;
    uint32_t* squares;
    uint32_t* means;
};

// light[x] for x in from .. from + count - 1 from the running sums; a loop
// of plain differences, which vectorises.
VRX_PIXEL_LOOP void DecideByPrefixes(const RowPrefixes& p, uint32_t varianceSide, uint32_t meanSide,
                                     const DecisionRule& r, const uint8_t* source, size_t from, size_t count,
                                     uint8_t* __restrict light) {
    const uint32_t* __restrict s = p.sums + from;
    const uint32_t* __restrict q = p.squares + from;
    const uint32_t* __restrict m = p.means + from;
    const uint8_t* __restrict g = source + from;
    uint8_t* __restrict out = light + from;
    for (size_t x = 0; x < count; ++x)
        out[x] = DecideFromSums(g[x], s[x + varianceSide] - s[x], q[x + varianceSide] - q[x],
                                m[x + meanSide] - m[x], r)
                     ? 1
                     : 0;
}

// Without AVX2: light[x] for the whole row, group by group; a group that
// needs its windows gets the running sums of its stretch of columns.
void Decide(const RowWindows& w, const DecisionRule& r, const uint8_t* source, uint32_t pixels, const RowPrefixes& p,
            uint8_t* light) {
    const uint32_t varianceSide = 2 * w.varianceRadius + 1, meanSide = 2 * w.meanRadius + 1;
    for (size_t from = 0; from < pixels; from += kGroup) {
        const size_t count = std::min<size_t>(kGroup, pixels - from);
        if (!DecideAsTheyAre(source + from, count, r.up, r.down, r.limit, light + from)) continue;
        PrefixStretch(w.sums, from, count, w.varianceRadius, p.sums);
        PrefixStretch(w.squares, from, count, w.varianceRadius, p.squares);
        PrefixStretch(w.means, from, count, w.meanRadius, p.means);
        if (count == kGroup)  // a constant count, which vectorises without a tail
            DecideByPrefixes(p, varianceSide, meanSide, r, source, from, kGroup, light);
        else
            DecideByPrefixes(p, varianceSide, meanSide, r, source, from, count, light);
    }
}

// Eight decisions of 0 / 1, the first in the lowest byte of the word, as
// one byte with the first in the most significant bit: the multiplier moves
// byte i's bit to bit 63 - i, every other product lands elsewhere, and no
// two products share a bit, so nothing carries.
constexpr uint64_t kGatherBits = 0x8040201008040201;
constexpr uint32_t kTopByteShift = 56;

inline uint8_t PackEight(const uint8_t* light) {
    return static_cast<uint8_t>((LoadLE64(light) * kGatherBits) >> kTopByteShift);
}

// Bits of `count` decisions (count < 8), the first in the most significant bit.
inline uint8_t PackByte(const uint8_t* light, uint32_t count) {
    uint32_t byte = 0;
    for (uint32_t k = 0; k < count; ++k) byte |= uint32_t{light[k]} << (kBitsPerByte - 1 - k);
    return static_cast<uint8_t>(byte);
}

// `width` decisions as 1-bit pixels; the bits after the last pixel are 0.
void PackRow(const uint8_t* light, size_t width, uint8_t* bits) {
    const size_t fullBytes = width / kBitsPerByte;
    for (size_t b = 0; b < fullBytes; ++b) bits[b] = PackEight(light + b * kBitsPerByte);
    if (width % kBitsPerByte != 0)
        bits[fullBytes] = PackByte(light + fullBytes * kBitsPerByte, static_cast<uint32_t>(width % kBitsPerByte));
}

// The gray levels lo .. hi, none when lo > hi.
struct LevelRange {
    uint8_t lo = 1, hi = 0;
};

// How a group's pixels are told apart by their values alone: the levels
// that reach the threshold as they are (from some level on), and the range
// from the lowest to the highest level whose windows could change that.
// Deciding a pixel from its windows is never wrong, so where a push wraps
// past 16 bits and the undecided levels are not one range, the range takes
// in the levels between them too.
struct SettledLevels {
    LevelRange light, undecided;
};

SettledLevels SettleLevels(const DecisionRule& r) {
    SettledLevels levels;
    for (uint32_t g = 0; g < kGrayLevels; ++g) {
        const bool plain = Reaches(g, r.limit);
        if (plain && levels.light.lo > levels.light.hi) levels.light = {static_cast<uint8_t>(g), static_cast<uint8_t>(kWhite)};
        const bool open = Reaches(g + r.up, r.limit) != plain || Reaches(g - r.down, r.limit) != plain;
        if (open && levels.undecided.lo > levels.undecided.hi) levels.undecided.lo = static_cast<uint8_t>(g);
        if (open) levels.undecided.hi = static_cast<uint8_t>(g);
    }
    return levels;
}

#ifdef VRX_AVX2_LOOPS
// The byte with its bits in the opposite order: a mask of pixels, the first
// in bit 0, becomes a byte of the 1-bit page, the first in bit 7.
constexpr std::array<uint8_t, kGrayLevels> kReversedBits = [] {
    std::array<uint8_t, kGrayLevels> table{};
    for (uint32_t byte = 0; byte < kGrayLevels; ++byte) {
        uint32_t reversed = 0;
        for (uint32_t bit = 0; bit < kBitsPerByte; ++bit)
            if ((byte >> bit) & 1) reversed |= 1u << (kBitsPerByte - 1 - bit);
        table[byte] = static_cast<uint8_t>(reversed);
    }
    return table;
}();

constexpr uint32_t kLaneMask = 0xFF;    // one bit per lane
constexpr int kInt16Shift = 16;         // keeps the low 16 bits of a 32-bit lane, sign-extended

VRX_TARGET_AVX2 inline __m256i LoadColumns(const uint32_t* columns) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns));
}

VRX_TARGET_AVX2 inline __m256i LoadColumns(const uint16_t* columns) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns)));
}

VRX_TARGET_AVX2 inline __m128i LoadColumnsAs16(const uint16_t* columns) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns));
}

// A window of values whose sum fits 16 bits is summed in 16-bit lanes and
// widened once.
constexpr uint32_t kLargestValue = 255;
constexpr bool SumFits16Bits(uint32_t radius) {
    return (2 * radius + 1) * (2 * radius + 1) * kLargestValue <= UINT16_MAX;
}

// Sums of the 2 * Radius + 1 column sums from first[lane] on, per lane; the
// constant count unrolls, and the additions form a tree, not a chain.
template <uint32_t Radius, typename Sum>
VRX_TARGET_AVX2 inline __m256i WindowSumsOf(const Sum* first) {
    if constexpr (sizeof(Sum) == sizeof(uint16_t) && SumFits16Bits(Radius)) {
        __m128i sum = LoadColumnsAs16(first);
        for (uint32_t d = 1; d <= 2 * Radius; ++d) sum = _mm_add_epi16(sum, LoadColumnsAs16(first + d));
        return _mm256_cvtepu16_epi32(sum);
    } else {
        __m256i sum = LoadColumns(first);
        for (uint32_t d = 1; d <= 2 * Radius; ++d) sum = _mm256_add_epi32(sum, LoadColumns(first + d));
        return sum;
    }
}

// The radii up to kUnrolledRadius each have their unrolled sum; larger
// ones add in a loop.
constexpr uint32_t kUnrolledRadius = 10;

template <uint32_t Radius = kUnrolledRadius, typename Sum>
VRX_TARGET_AVX2 inline __m256i WindowSums(const Sum* first, uint32_t radius) {
    if (radius == Radius) return WindowSumsOf<Radius>(first);
    if constexpr (Radius > 0) {
        return WindowSums<Radius - 1>(first, radius);
    } else {
        __m256i sum = LoadColumns(first);
        for (uint32_t d = 1; d <= 2 * radius; ++d) sum = _mm256_add_epi32(sum, LoadColumns(first + d));
        return sum;
    }
}

// Decisions of pixels x .. x + 7 from their windows, pixel x in bit 0.
VRX_TARGET_AVX2 inline uint32_t DecideEightAvx2(const RowWindows& w, const DecisionRule& r, const uint8_t* source,
                                                size_t x) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(x);
    const uint16_t* sumColumns = w.sums + at - static_cast<ptrdiff_t>(w.varianceRadius);
    const uint32_t* squareColumns = w.squares + at - static_cast<ptrdiff_t>(w.varianceRadius);
    const __m256i s = WindowSums(sumColumns, w.varianceRadius);
    const __m256i q = WindowSums(squareColumns, w.varianceRadius);
    const __m256i mean = WindowSums(w.means + at - static_cast<ptrdiff_t>(w.meanRadius), w.meanRadius);

    const __m256i g = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + x)));
    const __m256i deviation = _mm256_sub_epi32(_mm256_mullo_epi32(q, _mm256_set1_epi32(static_cast<int32_t>(r.varianceArea))),
                                               _mm256_mullo_epi32(s, s));
    // deviation >= busyLimit, unsigned
    const __m256i busy =
        _mm256_cmpeq_epi32(_mm256_max_epu32(deviation, _mm256_set1_epi32(static_cast<int32_t>(r.busyLimit))), deviation);
    // g * Nm and the mean sum both stay below 2^31, so a signed compare serves
    const __m256i aboveMean =
        _mm256_cmpgt_epi32(_mm256_mullo_epi32(g, _mm256_set1_epi32(static_cast<int32_t>(r.meanArea))), mean);
    const __m256i pushed = _mm256_blendv_epi8(_mm256_sub_epi32(g, _mm256_set1_epi32(r.down)),
                                              _mm256_add_epi32(g, _mm256_set1_epi32(r.up)), aboveMean);
    const __m256i value = _mm256_blendv_epi8(g, pushed, busy);
    const __m256i asInt16 = _mm256_srai_epi32(_mm256_slli_epi32(value, kInt16Shift), kInt16Shift);
    const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(r.limit), asInt16);
    return ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(below))) & kLaneMask;
}

// One bit per pixel of 32 pixels in a range of levels, pixel 0 in bit 0.
VRX_TARGET_AVX2 inline uint32_t InRange(__m256i g, LevelRange range) {
    const __m256i atLeast = _mm256_cmpeq_epi8(_mm256_max_epu8(g, _mm256_set1_epi8(static_cast<char>(range.lo))), g);
    const __m256i atMost = _mm256_cmpeq_epi8(_mm256_min_epu8(g, _mm256_set1_epi8(static_cast<char>(range.hi))), g);
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(atLeast, atMost)));
}

// Groups of 32 pixels, then of 8, as bytes of the 1-bit page, written from
// the pixel values; the bytes holding an undecided pixel are listed as the
// pass goes, without a branch, and then rewritten from their windows, so
// that whether a byte needs its windows is never guessed.  `pending` holds a
// byte number per eight pixels.  Returns the pixels done, a multiple of 8.
VRX_TARGET_AVX2 size_t DecideGroupsAvx2(const RowWindows& w, const DecisionRule& r, const SettledLevels& levels,
                                        const uint8_t* source, size_t pixels, uint32_t* pending, uint8_t* bits) {
    size_t listed = 0;
    const auto place = [&](size_t byte, uint32_t light, uint32_t undecided) {
        bits[byte] = kReversedBits[light & kLaneMask];
        pending[listed] = static_cast<uint32_t>(byte);
        listed += (undecided & kLaneMask) != 0 ? 1 : 0;
    };
    size_t x = 0;
    for (; x + kGroup <= pixels; x += kGroup) {
        const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
        const uint32_t light = InRange(g, levels.light);
        const uint32_t undecided = InRange(g, levels.undecided);
        for (uint32_t b = 0; b < kGroup / kBitsPerByte; ++b)
            place(x / kBitsPerByte + b, light >> (b * kBitsPerByte), undecided >> (b * kBitsPerByte));
    }
    for (; x + kBitsPerByte <= pixels; x += kBitsPerByte) {
        const __m256i g = _mm256_inserti128_si256(
            _mm256_setzero_si256(), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + x)), 0);
        place(x / kBitsPerByte, InRange(g, levels.light), InRange(g, levels.undecided));
    }
    for (size_t i = 0; i < listed; ++i)
        bits[pending[i]] = kReversedBits[DecideEightAvx2(w, r, source, size_t{pending[i]} * kBitsPerByte)];
    return x;
}
#endif

// One page row: its decisions as 1-bit pixels, the bits after the last
// pixel 0.  `light` is a row buffer of its own.
// The row buffers of a pass: one row of 0 / 1 decisions, a byte number per
// eight pixels for the bytes to be decided from their windows (AVX2), and
// the running sums of the three rows of column sums (without AVX2).
struct RowBuffers {
    WorkBuffer<uint8_t> light;
    WorkBuffer<uint32_t> pending;
    WorkBuffer<uint32_t> prefixes[3];

    bool Allocate(uint32_t width, uint32_t radius) {
        if (!light.Allocate(width) || !pending.Allocate(width / kBitsPerByte + 1)) return false;
        for (WorkBuffer<uint32_t>& prefix : prefixes)
            if (!prefix.Allocate(size_t{width} + 2 * size_t{radius} + 1)) return false;
        return true;
    }
    RowPrefixes Prefixes() { return RowPrefixes{prefixes[0].get(), prefixes[1].get(), prefixes[2].get()}; }
};

void DecideRow(const RowWindows& w, const DecisionRule& r, const SettledLevels& levels, const uint8_t* source,
               uint32_t width, RowBuffers& buffers, uint8_t* bits) {
    uint8_t* const light = buffers.light.get();
#ifdef VRX_AVX2_LOOPS
    if (ActiveCpuLevel() == CpuLevel::kAvx2) {
        const size_t done = DecideGroupsAvx2(w, r, levels, source, width, buffers.pending.get(), bits);
        if (done == width) return;
        if (DecideAsTheyAre(source + done, width - done, r.up, r.down, r.limit, light + done))
            DecideByWindows(w, r, source, done, width, light);
        PackRow(light + done, width - done, bits + done / kBitsPerByte);
        return;
    }
#else
    static_cast<void>(levels);
#endif
    Decide(w, r, source, width, buffers.Prefixes(), light);
    PackRow(light, width, bits);
}
}  // namespace

CFilterVarianceBin::CFilterVarianceBin(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                                       size_t destinationStride, uint32_t meanWindowRadius,
                                       uint32_t varianceWindowRadius, uint32_t busyVarianceLimit,
                                       uint32_t lightThreshold, uint16_t darkShift, uint16_t lightShift)
    : CFilterVarianceFlag(pageWidth, pageHeight, rowStride, meanWindowRadius, varianceWindowRadius,
                          busyVarianceLimit),
      dstStride(destinationStride),
      threshold(lightThreshold),
      blackShift(darkShift),
      whiteShift(lightShift) {}

CFilterVarianceBin::~CFilterVarianceBin() = default;

bool CFilterVarianceBin::Apply(const uint8_t* source, uint8_t* destination) const {
    return Binarize(source, destination);
}

bool CFilterVarianceBin::Binarize(const uint8_t* source, uint8_t* destination) const {
    VarianceColumnSums columns(width, height, stride, varianceRadius, meanRadius);
    RowBuffers buffers;
    if (!buffers.Allocate(width, border) || !columns.Start(source)) return false;

    const uint32_t varianceSide = 2 * varianceRadius + 1, meanSide = 2 * meanRadius + 1;
    const uint32_t varianceArea = varianceSide * varianceSide;
    const DecisionRule rule{varianceArea,
                            meanSide * meanSide,
                            varianceLimit * varianceArea * varianceArea,
                            whiteShift,
                            blackShift,
                            static_cast<int16_t>(threshold)};
    const SettledLevels levels = SettleLevels(rule);
    for (uint32_t y = 0; y < height; ++y) {
        const RowWindows windows{columns.Sums(), columns.Squares(), columns.MeanSums(), varianceRadius, meanRadius};
        DecideRow(windows, rule, levels, RowAt(source, stride, y), width, buffers, RowAt(destination, dstStride, y));
        if (y + 1 < height) columns.Advance();
    }
    return true;
}

}  // namespace vrx
