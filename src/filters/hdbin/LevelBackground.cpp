// Background levelling: cells, flatness weights and their application.
//
// At 200, 300 and 600 dpi the weights are interpolated bilinearly between
// four cell centres, continued outwards beyond the outermost centres: each
// cell row is blended along x once, and each page row is then one straight
// loop that blends two such rows along y and then each pixel with its
// levelled value.  Without AVX2 a pixel's result is one lookup in a table of
// all (weight, level) pairs; with AVX2, 32 pixels at a time look the
// levelling and tone tables up in registers and blend in 16-bit lanes (the
// tone lookup left out when the tone table is the identity).  At any other
// resolution each pixel is interpolated on its own and the last cell width
// of columns and rows is left as it is.
#include "filters/hdbin/LevelBackground.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "filters/hdbin/BackgroundLevel.h"
#include "platform/CountedHeap.h"
#include "platform/WorkBuffer.h"
#include "core/CpuLevel.h"
#include "toolkit/RowLoops.h"

#ifdef VRX_AVX2_LOOPS
#include <immintrin.h>
#endif

namespace vrx {

namespace {
constexpr uint32_t kCellsPerInch = 25;
constexpr int kFlatContrast = 32;      // cells up to this contrast are flat (weight 255)
constexpr int kBusyContrast = 64;      // from this contrast on the weight is 127
constexpr int kWeightSlope = 4;
constexpr int kBusyWeight = 127;
constexpr int kFullWeight = 255;
constexpr uint32_t kBlendShift = 8;    // blend-table index: weight << 8 | value
constexpr uint64_t kMinBackgroundShare = 64;  // of 255: cells needed as background samples

struct Cells {
    uint32_t size;    // f: pixels per cell side
    uint32_t across;  // W'
    uint32_t down;    // H'
    WorkBuffer<uint8_t> weight;
    uint8_t at(uint32_t cx, uint32_t cy) const { return weight[static_cast<size_t>(cy) * across + cx]; }
};

uint8_t ContrastWeight(int contrast) {
    if (contrast <= kFlatContrast) return kFullWeight;
    if (contrast < kBusyContrast) return static_cast<uint8_t>(kFullWeight - kWeightSlope * (contrast - kFlatContrast));
    return kBusyWeight;
}

// Column by column, the extremes so far of a row of cells, with one more
// page row.
VRX_PIXEL_LOOP void AddToColumnExtremes(const uint8_t* row, uint32_t columns, uint8_t* __restrict lowest,
                                        uint8_t* __restrict highest) {
    for (uint32_t x = 0; x < columns; ++x) {
        lowest[x] = std::min(lowest[x], row[x]);
        highest[x] = std::max(highest[x], row[x]);
    }
}

// Entry x of the outputs: the extremes of entries x and x + step of the
// inputs, for x < count.
VRX_PIXEL_LOOP void PairExtremes(const uint8_t* __restrict lowIn, const uint8_t* __restrict highIn, size_t count,
                                 size_t step, uint8_t* __restrict lowOut, uint8_t* __restrict highOut) {
    for (size_t x = 0; x < count; ++x) {
        lowOut[x] = std::min(lowIn[x], lowIn[x + step]);
        highOut[x] = std::max(highIn[x], highIn[x + step]);
    }
}

// The extremes of every `span` consecutive column extremes, span the
// largest power of two up to the cell size: doubling steps over the whole
// row of cells (loops the compiler vectorizes), entry x then covering
// columns x .. x + span - 1.  A cell of f columns from c on is covered by
// the two spans from c and from c + f - span.
class SpanExtremes {
public:
    explicit SpanExtremes(uint32_t columns) : low_{CountedVector<uint8_t>(columns), CountedVector<uint8_t>(columns)},
                                              high_{CountedVector<uint8_t>(columns), CountedVector<uint8_t>(columns)} {}

    void Form(const CountedVector<uint8_t>& lowest, const CountedVector<uint8_t>& highest, uint32_t cellSize) {
        const auto columns = static_cast<uint32_t>(lowest.size());
        const uint8_t* lowIn = lowest.data();
        const uint8_t* highIn = highest.data();
        span_ = 1;
        for (uint32_t k = 0; 2 * span_ <= cellSize; ++k, span_ *= 2) {
            uint8_t* lowOut = low_[k % 2].data();
            uint8_t* highOut = high_[k % 2].data();
            RunPixelLoop<PairExtremes>(lowIn, highIn, size_t{columns - (2 * span_ - 1)}, size_t{span_}, lowOut, highOut);
            lowIn = lowOut;
            highIn = highOut;
        }
        low = lowIn;
        high = highIn;
    }
    // The extremes of the f columns from c on.
    void OfCell(uint32_t c, uint32_t f, uint8_t& mn, uint8_t& mx) const {
        mn = std::min(low[c], low[c + f - span_]);
        mx = std::max(high[c], high[c + f - span_]);
    }

private:
    CountedVector<uint8_t> low_[2], high_[2];
    uint32_t span_ = 1;
    const uint8_t* low = nullptr;
    const uint8_t* high = nullptr;
};

// Step 1: weights of all cells and the quadrant histograms of their maxima.
// Each row of cells is reduced first column by column over its f rows (a
// loop over whole rows that the compiler vectorizes), then by spans of
// columns (SpanExtremes), then cell by cell.
void MeasureCells(const GrayPage& page, uint8_t m, Cells& cells, LevelHistogram (&quadrants)[kQuadrants]) {
    const uint32_t f = cells.size;
    const uint32_t covered = cells.across * f;
    const uint32_t halfX = std::max<uint32_t>((cells.across + 1) / 2, 1);
    const uint32_t halfY = std::max<uint32_t>((cells.down + 1) / 2, 1);
    CountedVector<uint8_t> columnMin(covered), columnMax(covered);
    SpanExtremes spans(covered);
    for (uint32_t cy = 0; cy < cells.down; ++cy) {
        std::fill(columnMin.begin(), columnMin.end(), kWhite);
        std::fill(columnMax.begin(), columnMax.end(), 0);
        for (uint32_t y = cy * f; y < cy * f + f; ++y)
            RunPixelLoop<AddToColumnExtremes>(page.pixels + static_cast<size_t>(y) * page.rowBytes, covered,
                                              columnMin.data(), columnMax.data());
        spans.Form(columnMin, columnMax, f);
        for (uint32_t cx = 0; cx < cells.across; ++cx) {
            uint8_t mn, mx;
            spans.OfCell(cx * f, f, mn, mx);
            cells.weight[static_cast<size_t>(cy) * cells.across + cx] = ContrastWeight(mx - mn);
            if (mx >= m && mx <= kBrightestCounted) ++quadrants[cx / halfX + 2 * (cy / halfY)][mx];
        }
    }
}

// A 256-entry byte table as sixteen parts of sixteen entries, each part
// twice over (once for each 128-bit half of an AVX2 register).
struct SplitTable {
    static constexpr uint32_t kParts = 16;
    static constexpr uint32_t kPartBytes = 32;
    uint8_t part[kParts][kPartBytes];  // read unaligned: no stack alignment beyond 16 is relied on

    explicit SplitTable(const uint8_t* table) {
        for (uint32_t i = 0; i < kLevelCount; ++i) part[i / kParts][i % kParts] = part[i / kParts][i % kParts + kParts] = table[i];
    }
};

// The result of every (weight, level) pair: the levelled value blended with
// the original by weight w, then the tone table.  At the processor levels
// without AVX2 rows, and at the uncommon resolutions, each pixel costs one
// lookup after its weight in a table of all pairs, built once per page.
class Blend {
public:
    Blend(const uint8_t (&levelling)[kLevelCount], const uint8_t (&tone)[kGrayLevels])
        : levelling_(levelling), tone_(tone), splitLevelling_(levelling), splitTone_(tone) {
        toneIsIdentity_ = true;
        for (uint32_t i = 0; i < kLevelCount; ++i) toneIsIdentity_ = toneIsIdentity_ && tone[i] == i;
    }
    // An identity tone table need not be looked up.
    bool ToneIsIdentity() const { return toneIsIdentity_; }

    static uint32_t Levelled(uint32_t levelled, uint32_t v, uint32_t w) {
        return (levelled * w + (kFullWeight - w) * v) / kFullWeight % kLevelCount;
    }
    uint8_t Direct(uint8_t v, uint32_t w) const { return tone_[Levelled(levelling_[v], v, w)]; }

    void BuildTable() {
        table_.resize(kLevelCount * kLevelCount);
        for (uint32_t w = 0; w < kLevelCount; ++w)
            for (uint32_t v = 0; v < kLevelCount; ++v) table_[w * kLevelCount + v] = Direct(static_cast<uint8_t>(v), w);
    }
    uint8_t operator()(uint8_t v, uint32_t w) const { return table_[w * kLevelCount + v]; }
    // The entries of BuildTable, weight-major.
    const uint8_t* Entries() const { return table_.data(); }
    const SplitTable& SplitLevelling() const { return splitLevelling_; }
    const SplitTable& SplitTone() const { return splitTone_; }

private:
    const uint8_t (&levelling_)[kLevelCount];
    const uint8_t (&tone_)[kGrayLevels];
    SplitTable splitLevelling_, splitTone_;
    bool toneIsIdentity_;
    CountedVector<uint8_t> table_;
};

// Interpolation between cell centres for cell size S, row by row.  A
// pixel in the block of cells (cx, cy) .. (cx+1, cy+1), at column c and row
// r relative to the block, has the weight
//   (wx2 (wy1 c01 + wy2 c11) + wx1 (wy1 c00 + wy2 c10)) / S^2
//   = (wy1 A_cy[x] + wy2 A_cy+1[x]) / S^2,
// where A_j[x] = wx1 c(cx, j) + wx2 c(cx+1, j) is the blend of cell row j
// along x.  The same integers in another order, so the A rows are formed
// once per cell row and each page row is a straight loop over the page's
// width.  The first and last blocks along each axis reach the page's edges,
// and there the blend continues outwards (wx1 turns negative beyond the last
// centre).  Offsets stay below 3 S, so an A value lies within +-3 S 255 and
// fits 16 bits, and the numerator fits 32.  The two A rows of a page row are
// held interleaved, (A_cy[x], A_cy+1[x]) for x = 0, 1, ..., so that with AVX2
// one multiply-add of 16-bit pairs gives eight numerators.
template <int S>
struct BlockAxis {
    static constexpr int kHalf = S / 2;
    uint32_t lastBlock;  // blocks 0 .. lastBlock along this axis
    uint32_t extent;     // pixels along this axis

    // The block holding position p and p's offset within it.
    uint32_t Block(uint32_t p) const {
        if (p < static_cast<uint32_t>(kHalf + S)) return 0;
        return std::min<uint32_t>((p - kHalf) / S, lastBlock);
    }
    // First and end offset of block b's pixels.
    int From(uint32_t b) const { return b == 0 ? 0 : kHalf; }
    int To(uint32_t b) const { return b == lastBlock ? static_cast<int>(extent - S * lastBlock) : kHalf + S; }
    static int NearWeight(int offset) { return kHalf + S - offset; }  // negative beyond the last centre
    static int FarWeight(int offset) { return std::max(0, offset - kHalf); }
};

#ifdef VRX_AVX2_LOOPS
constexpr uint32_t kBlendLanes = 16;  // 16-bit lanes of an AVX2 register

// The inner blocks cx = 1 .. of a cell row, one register of sixteen lanes
// each (S <= 16): the S values of a block, and past them values that the
// next block's store writes over.  Stops before a store would pass the
// row's `pixels` entries; returns the first block not blended.
template <int S>
VRX_TARGET_AVX2 uint32_t BlendInnerBlocksAvx2(const uint8_t* cellRow, uint32_t lastBlock, uint32_t pixels,
                                              int16_t* blended) {
    constexpr int kHalf = BlockAxis<S>::kHalf;
    alignas(32) int16_t near[kBlendLanes] = {}, far[kBlendLanes] = {};
    for (int c = 0; c < S; ++c) {
        near[c] = static_cast<int16_t>(BlockAxis<S>::NearWeight(kHalf + c));
        far[c] = static_cast<int16_t>(BlockAxis<S>::FarWeight(kHalf + c));
    }
    const __m256i nearWeights = _mm256_load_si256(reinterpret_cast<const __m256i*>(near));
    const __m256i farWeights = _mm256_load_si256(reinterpret_cast<const __m256i*>(far));
    uint32_t cx = 1;
    for (; cx < lastBlock && size_t{cx} * S + kHalf + kBlendLanes <= pixels; ++cx) {
        const __m256i left = _mm256_set1_epi16(cellRow[cx]), right = _mm256_set1_epi16(cellRow[cx + 1]);
        const __m256i values =
            _mm256_add_epi16(_mm256_mullo_epi16(nearWeights, left), _mm256_mullo_epi16(farWeights, right));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blended + size_t{cx} * S + kHalf), values);
    }
    return cx;
}
#endif

template <int S>
void BlendCellRow(const Cells& cells, const BlockAxis<S>& across, uint32_t cy, int16_t* blended) {
    static_assert(3 * S * kFullWeight <= INT16_MAX, "a cell row's blend fits 16 bits");
    const auto blendBlock = [&](uint32_t cx, int from, int to) {
        const int left = cells.at(cx, cy), right = cells.at(cx + 1, cy);
        int16_t* block = blended + static_cast<size_t>(cx) * S;
        for (int c = from; c < to; ++c)
            block[c] = static_cast<int16_t>(BlockAxis<S>::NearWeight(c) * left + BlockAxis<S>::FarWeight(c) * right);
    };
    blendBlock(0, across.From(0), across.To(0));
    uint32_t cx = 1;
#ifdef VRX_AVX2_LOOPS
    if constexpr (S <= static_cast<int>(kBlendLanes))
        if (ActiveCpuLevel() == CpuLevel::kAvx2)
            cx = BlendInnerBlocksAvx2<S>(&cells.weight[static_cast<size_t>(cy) * cells.across], across.lastBlock,
                                         across.extent, blended);
#endif
    // Inner blocks have constant bounds, which the compiler unrolls.
    for (; cx < across.lastBlock; ++cx) blendBlock(cx, BlockAxis<S>::kHalf, BlockAxis<S>::kHalf + S);
    if (across.lastBlock > 0) blendBlock(across.lastBlock, across.From(across.lastBlock), across.To(across.lastBlock));
}

// pairs[2x] = top[x], pairs[2x + 1] = bottom[x].
void Interleave(const int16_t* top, const int16_t* bottom, uint32_t pixels, int16_t* __restrict pairs) {
    for (uint32_t x = 0; x < pixels; ++x) {
        pairs[2 * size_t{x}] = top[x];
        pairs[2 * size_t{x} + 1] = bottom[x];
    }
}

// The division of a row's numerators by S^2 = 2^a b (b odd).  Numerators
// from the full weight's on all give 255, so a numerator is first limited
// to 255 S^2 (a negative one, as unsigned above 2^31, is limited too and so
// takes the full weight); then the quotient is a shift by a and a division
// by b of a value of at most 255 b, which needs 16 bits.  The AVX2 rows
// divide by b as a multiply by kReciprocal and a shift by 16, exact over that
// whole range (checked below at compile time).
template <int S>
struct AreaDivision {
    static constexpr uint32_t kArea = S * S;
    static constexpr uint32_t kShift = [] {
        uint32_t a = 0;
        while ((kArea >> a) % 2 == 0) ++a;
        return a;
    }();
    static constexpr uint32_t kOdd = kArea >> kShift;
    static constexpr uint32_t kLimit = kFullWeight * kArea;
    static constexpr uint32_t kReciprocalShift = 16;
    static constexpr uint32_t kReciprocal = ((1u << kReciprocalShift) + kOdd - 1) / kOdd;
    static constexpr bool ReciprocalIsExact() {
        for (uint32_t n = 0; n <= kFullWeight * kOdd; ++n)
            if ((n * kReciprocal) >> kReciprocalShift != n / kOdd) return false;
        return true;
    }
    static_assert(kFullWeight * kOdd <= UINT16_MAX, "the shifted numerator fits 16 bits");
    static_assert(ReciprocalIsExact(), "the reciprocal divides every shifted numerator exactly");

    static uint32_t Weight(uint32_t numerator) { return (std::min(numerator, kLimit) >> kShift) / kOdd; }
};

// One page row's blend-table index (weight << 8 | value) per pixel.
template <int S>
void BlendIndexRow(const int16_t* pairs, int32_t wy1, int32_t wy2, const uint8_t* row, size_t pixels,
                   uint16_t* __restrict index) {
    for (size_t x = 0; x < pixels; ++x) {
        const auto numerator = static_cast<uint32_t>(wy1 * pairs[2 * x] + wy2 * pairs[2 * x + 1]);
        index[x] = static_cast<uint16_t>(AreaDivision<S>::Weight(numerator) << kBlendShift | row[x]);
    }
}

#ifdef VRX_AVX2_LOOPS
// Eight pixels' numerators, limited and shifted by a, in 32-bit lanes.
template <int S>
VRX_TARGET_AVX2 inline __m256i EightShifted(const int16_t* pairs, __m256i rowWeights) {
    using D = AreaDivision<S>;
    const __m256i numerator = _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs)), rowWeights);
    return _mm256_srli_epi32(_mm256_min_epu32(numerator, _mm256_set1_epi32(D::kLimit)), D::kShift);
}

// Sixteen weights, in order, as 16-bit lanes.  The shifted numerators fit
// 16 bits, so they are packed first and divided by b sixteen at a time: a
// multiply keeping the high half is the shift by 16.
template <int S>
VRX_TARGET_AVX2 inline __m256i SixteenWeights(const int16_t* pairs, __m256i rowWeights) {
    using D = AreaDivision<S>;
    static_assert(D::kOdd == 1 || (D::kReciprocalShift == 16 && D::kReciprocal <= UINT16_MAX),
                  "the division is a high-half multiply");
    constexpr uint32_t kEight = 8;
    __m256i shifted = _mm256_packus_epi32(EightShifted<S>(pairs, rowWeights),
                                          EightShifted<S>(pairs + 2 * kEight, rowWeights));
    if constexpr (D::kOdd != 1)
        shifted = _mm256_mulhi_epu16(shifted, _mm256_set1_epi16(static_cast<int16_t>(D::kReciprocal)));
    return _mm256_permute4x64_epi64(shifted, _MM_SHUFFLE(3, 1, 2, 0));  // packing interleaves the halves
}

// The part of a split table selected by the low four bits of each byte.
template <uint32_t kPart>
VRX_TARGET_AVX2 inline __m256i Part(const SplitTable& t, __m256i low) {
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.part[kPart])), low);
}

// The entries of the parts kPart .. kPart + 2^kBit - 1 chosen by bits
// 0 .. kBit - 1 of the high four bits: a tree of blends, each on one bit
// moved to the top of its byte (blends look at bit 7 only).
template <uint32_t kPart, int kBit>
VRX_TARGET_AVX2 inline __m256i Select(const SplitTable& t, __m256i v, __m256i low) {
    if constexpr (kBit == 0) {
        return Part<kPart>(t, low);
    } else {
        constexpr uint32_t kHalfParts = 1u << (kBit - 1);
        constexpr int kTopBit = 7, kFirstHighBit = 4;
        const __m256i bit = _mm256_slli_epi16(v, kTopBit - (kFirstHighBit + kBit - 1));
        return _mm256_blendv_epi8(Select<kPart, kBit - 1>(t, v, low), Select<kPart + kHalfParts, kBit - 1>(t, v, low), bit);
    }
}

// t[v] for 32 bytes v.
VRX_TARGET_AVX2 inline __m256i LookUp(const SplitTable& t, __m256i v) {
    constexpr int kHighBits = 4;
    return Select<0, kHighBits>(t, v, _mm256_and_si256(v, _mm256_set1_epi8(0x0F)));
}

// (T w + (255 - w) v) / 255 for sixteen 16-bit lanes: the numerator is at
// most 255^2 and so fits 16 bits, and the division by 255 is a multiply
// by kBy255 keeping bits 23 and up, exact for every such numerator.
constexpr uint32_t kBy255 = 0x8081;
constexpr uint32_t kBy255Shift = 23;
constexpr bool By255IsExact() {
    for (uint32_t n = 0; n <= kFullWeight * kFullWeight; ++n)
        if ((n * kBy255) >> kBy255Shift != n / kFullWeight) return false;
    return true;
}
static_assert(By255IsExact(), "the multiply divides every numerator by 255 exactly");

VRX_TARGET_AVX2 inline __m256i SixteenLevelled(__m256i levelled, __m256i v, __m256i w) {
    constexpr int kHighHalf = 16;  // mulhi keeps the product's bits 16 and up
    const __m256i full = _mm256_set1_epi16(kFullWeight);
    const __m256i numerator = _mm256_add_epi16(_mm256_mullo_epi16(levelled, w), _mm256_mullo_epi16(v, _mm256_sub_epi16(full, w)));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(numerator, _mm256_set1_epi16(static_cast<int16_t>(kBy255))), kBy255Shift - kHighHalf);
}

// A page row 32 pixels at a time, without the table of all pairs: the
// levelling table and the tone table are looked up in registers (sixteen
// byte shuffles and a tree of fifteen blends each), the blend in between
// is 16-bit arithmetic.  Returns the first pixel not levelled.
template <int S, bool kToneIsIdentity>
VRX_TARGET_AVX2 uint32_t LevelRowAvx2(const int16_t* pairs, int32_t wy1, int32_t wy2, uint8_t* row, uint32_t pixels,
                                      const Blend& blend) {
    constexpr uint32_t kLanes = 32, kHalf = 16;
    const __m256i rowWeights = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(wy2) << 16 | static_cast<uint16_t>(wy1)));
    const SplitTable& levelling = blend.SplitLevelling();
    const SplitTable& tone = blend.SplitTone();
    uint32_t x = 0;
    for (; x + kLanes <= pixels; x += kLanes) {
        const __m256i wLow = SixteenWeights<S>(pairs + 2 * x, rowWeights);
        const __m256i wHigh = SixteenWeights<S>(pairs + 2 * (x + kHalf), rowWeights);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        const __m256i t = LookUp(levelling, v);
        const __m256i low = SixteenLevelled(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(t)),
                                            _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)), wLow);
        const __m256i high = SixteenLevelled(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(t, 1)),
                                             _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)), wHigh);
        const __m256i levelled = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), kToneIsIdentity ? levelled : LookUp(tone, levelled));
    }
    return x;
}
#endif

// Whether the rows are levelled by LevelRowAvx2, without the table of all
// pairs.
inline bool UsesAvx2Rows() {
#ifdef VRX_AVX2_LOOPS
    return ActiveCpuLevel() == CpuLevel::kAvx2;
#else
    return false;
#endif
}

// Levels one page row between the interleaved blends of two cell rows.
template <int S>
void LevelRow(const int16_t* pairs, int32_t wy1, int32_t wy2, uint8_t* row, uint32_t pixels, const Blend& blend,
              uint16_t* index) {
#ifdef VRX_AVX2_LOOPS
    if (UsesAvx2Rows()) {
        const uint32_t done = blend.ToneIsIdentity() ? LevelRowAvx2<S, true>(pairs, wy1, wy2, row, pixels, blend)
                                                     : LevelRowAvx2<S, false>(pairs, wy1, wy2, row, pixels, blend);
        for (uint32_t x = done; x < pixels; ++x) {
            const auto numerator = static_cast<uint32_t>(wy1 * pairs[2 * x] + wy2 * pairs[2 * x + 1]);
            row[x] = blend.Direct(row[x], AreaDivision<S>::Weight(numerator));
        }
        return;
    }
#endif
    BlendIndexRow<S>(pairs, wy1, wy2, row, pixels, index);
    const uint8_t* entries = blend.Entries();
    for (uint32_t x = 0; x < pixels; ++x) row[x] = entries[index[x]];
}

template <int S>
void LevelByBlocks(const GrayPage& page, const Cells& cells, Blend& blend) {
    if (cells.across < 2 || cells.down < 2) return;
    if (!UsesAvx2Rows()) blend.BuildTable();
    const BlockAxis<S> across{cells.across - 2, page.width}, down{cells.down - 2, page.height};
    CountedVector<int16_t> upper(page.width), lower(page.width), pairs(2 * size_t{page.width});
    CountedVector<uint16_t> index(page.width);
    uint32_t blendedRow = 0;  // the cell row held in `upper`
    BlendCellRow(cells, across, 0, upper.data());
    BlendCellRow(cells, across, 1, lower.data());
    Interleave(upper.data(), lower.data(), page.width, pairs.data());
    for (uint32_t y = 0; y < page.height; ++y) {
        const uint32_t cy = down.Block(y);
        if (cy != blendedRow) {
            upper.swap(lower);
            BlendCellRow(cells, across, cy + 1, lower.data());
            Interleave(upper.data(), lower.data(), page.width, pairs.data());
            blendedRow = cy;
        }
        const int r = static_cast<int>(y - S * cy);
        uint8_t* row = page.pixels + static_cast<size_t>(y) * page.rowBytes;
        LevelRow<S>(pairs.data(), std::max(0, BlockAxis<S>::NearWeight(r)), BlockAxis<S>::FarWeight(r), row,
                    page.width, blend, index.data());
    }
}

// Interpolation along one axis for the per-pixel path: the cells on either
// side of a position and their weights.  The cell indices are limited to the
// cell map, which the last columns and rows would otherwise pass when the
// page's remainder exceeds half a cell.
struct AxisWeights {
    uint32_t cell0, cell1;
    int64_t w1, w2;
};

AxisWeights Axis(int64_t position, int64_t f, int64_t lastCell) {
    const int64_t cell = (position - f / 2) / f;  // truncates toward zero: 0 for the first cells
    const int64_t centre = f * cell + f / 2;
    return AxisWeights{static_cast<uint32_t>(std::min(cell, lastCell)), static_cast<uint32_t>(std::min(cell + 1, lastCell)),
                       std::max<int64_t>(0, centre + f - position), std::max<int64_t>(0, position - centre)};
}

void LevelByPixels(const GrayPage& page, const Cells& cells, Blend& blend) {
    blend.BuildTable();
    const int64_t f = cells.size;
    const int64_t lastCx = static_cast<int64_t>(cells.across) - 1, lastCy = static_cast<int64_t>(cells.down) - 1;
    for (int64_t y = 0; y + f < page.height; ++y) {
        const AxisWeights ay = Axis(y, f, lastCy);
        uint8_t* row = page.pixels + static_cast<size_t>(y) * page.rowBytes;
        for (int64_t x = 0; x + f < page.width; ++x) {
            const AxisWeights ax = Axis(x, f, lastCx);
            const uint64_t numerator = static_cast<uint64_t>(
                (cells.at(ax.cell1, ay.cell1) * ax.w2 + cells.at(ax.cell0, ay.cell1) * ax.w1) * ay.w2 +
                (cells.at(ax.cell1, ay.cell0) * ax.w2 + cells.at(ax.cell0, ay.cell0) * ax.w1) * ay.w1);
            const uint64_t denominator = static_cast<uint64_t>((ax.w1 + ax.w2) * (ay.w1 + ay.w2));
            const uint32_t w = static_cast<uint32_t>(std::min<uint64_t>(numerator / denominator, kFullWeight));
            row[x] = blend(row[x], w);
        }
    }
}
}  // namespace

bool LevelBackground(const GrayPage& page, uint32_t resolution, uint8_t m, const uint8_t (&toneTable)[kGrayLevels]) {
    Cells cells;
    cells.size = resolution > kCellsPerInch ? resolution / kCellsPerInch : 1;
    cells.across = page.width / cells.size;
    cells.down = page.height / cells.size;
    // A page narrower or lower than one cell has no background sample.
    if (cells.across == 0 || cells.down == 0) return true;
    if (!cells.weight.Allocate(static_cast<size_t>(cells.across) * cells.down)) return false;

    LevelHistogram quadrants[kQuadrants] = {};
    MeasureCells(page, m, cells, quadrants);
    uint64_t counted = 0;
    for (const LevelHistogram& h : quadrants)
        for (uint32_t n : h) counted += n;
    if (counted <= static_cast<uint64_t>(cells.across) * cells.down * kMinBackgroundShare / kFullWeight) return true;

    const uint8_t background = PageBackground(quadrants, m);
    uint8_t levelling[kLevelCount];
    BuildLevellingTable(background, BackgroundSpread(quadrants, background), m, levelling);

    Blend blend(levelling, toneTable);
    switch (resolution) {
        case 200: LevelByBlocks<200 / kCellsPerInch>(page, cells, blend); break;
        case 300: LevelByBlocks<300 / kCellsPerInch>(page, cells, blend); break;
        case 600: LevelByBlocks<600 / kCellsPerInch>(page, cells, blend); break;
        default: LevelByPixels(page, cells, blend); break;
    }
    return true;
}

}  // namespace vrx
