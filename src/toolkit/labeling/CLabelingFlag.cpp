// Row scan of a flag image under a mask and value test (see CLabelingFlag.h).
//
// Eight flag bytes at a time are reduced to one class byte (bit 1 = class 0,
// leftmost column in bit 7) without testing single pixels: the masked bytes
// are compared with the expected value in one 64-bit word, and the eight
// "differs" bits are gathered by one multiplication.  The class bytes then
// go through RowChangeWriter like the bytes of a 1-bit row, eight of them
// at a time as one class word where the row has room; groups start at
// `left`, and the last, partial group is built pixel by pixel so that nothing
// after `right` is read.  Where SSE2 is in use, sixteen columns of the class
// of the column before them are recognised by one compare and skipped.
#include "toolkit/labeling/CLabelingFlag.h"

#include <algorithm>

#include "core/CpuLevel.h"
#include "toolkit/labeling/RowChangeWriter.h"

namespace vrx {

namespace {
constexpr int32_t kGroup = RowChangeWriter::kColumns;
constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
// Moves bit 8k to bit 63 - k: byte k's flag lands in bit 7 - k of the top byte.
constexpr uint64_t kGatherHighBits = 0x8040201008040201ull;
constexpr uint32_t kTopByteShift = 56;
constexpr int32_t kWordColumns = static_cast<int32_t>(RowChangeWriter::kWordColumns);
constexpr uint64_t kLeftmostWordBit = uint64_t{1} << (kWordColumns - 1);

#ifdef VRX_SSE2
constexpr int32_t kWideGroup = 16;
constexpr int kAllLanes = 0xFFFF;

// Whether all sixteen flag bytes from p are of the class whose class-byte
// bit is `lastBit` (1 = class 0), so that they hold no change.
inline bool SameClassSixteen(const uint8_t* p, __m128i maskBytes, __m128i expectedBytes, uint32_t lastBit) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int classOne = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, maskBytes), expectedBytes));
    return classOne == (lastBit != 0 ? 0 : kAllLanes);
}
#endif

// Eight bytes, the first in the lowest bits, whatever the machine's byte order.
inline uint64_t LoadGroup(const uint8_t* p) {
    uint64_t word = 0;
    for (int32_t k = 0; k < kGroup; ++k) word |= uint64_t{p[k]} << (8 * k);
    return word;
}
}  // namespace

CLabelingFlag::CLabelingFlag(uint32_t imageWidth, uint32_t imageHeight, size_t rowStride,
                             uint8_t testMask, uint8_t expectedValue, const uint8_t* firstRow)
    : CLabeling(imageWidth, imageHeight, rowStride, firstRow), mask(testMask), expected(expectedValue) {}

CLabelingFlag::~CLabelingFlag() = default;

bool CLabelingFlag::IsFlagged(const uint8_t* p, uint8_t testMask, uint8_t value) const {
    return (*p & testMask) == value;
}

uint32_t CLabelingFlag::ScanRow(const uint8_t* row, int32_t left, int32_t right, CRunList* runs) const {
    const auto classOf = [this](uint8_t b) { return (b & mask) == expected ? 1u : 0u; };
    RowChangeWriter writer(runs->edges.get());
    if (left > right) {
        runs->firstValue = left < static_cast<int32_t>(width) ? classOf(row[left]) : 0u;
        return runs->count = writer.Finish(static_cast<uint32_t>(right + 1));
    }
    runs->firstValue = classOf(row[left]);
    const uint64_t maskWord = kEveryByte * mask;
    const uint64_t expectedWord = kEveryByte * expected;
    // Class byte of eight columns from p: bit 7 - k set when column k is class 0.
    const auto classByte = [&](const uint8_t* p) {
        const uint64_t differs = (LoadGroup(p) & maskWord) ^ expectedWord;  // zero byte: class 1
        const uint64_t nonZero = (((differs & kLowSevenBits) + kLowSevenBits) | differs) & kHighBits;
        return static_cast<uint32_t>(((nonZero >> 7) * kGatherHighBits) >> kTopByteShift);
    };
    uint32_t lastBit = 0;
    uint32_t forced = RowChangeWriter::kLeftmostBit;  // a run starts at `left`
    int32_t c = left;
#ifdef VRX_SSE2
    const bool wide = UsesSse2Paths();
    const __m128i maskBytes = _mm_set1_epi8(static_cast<char>(mask));
    const __m128i expectedBytes = _mm_set1_epi8(static_cast<char>(expected));
#endif
    // Steps over sixteen columns at a time that continue the class before
    // them (SSE2 only); true when `columns` more columns still fit.
    const auto stepOverQuiet = [&](int32_t columns) {
#ifdef VRX_SSE2
        while (wide && forced == 0 && c + kWideGroup - 1 <= right &&
               SameClassSixteen(row + c, maskBytes, expectedBytes, lastBit))
            c += kWideGroup;
#endif
        return c + columns - 1 <= right;
    };
    for (; c + kWordColumns - 1 <= right && stepOverQuiet(kWordColumns); c += kWordColumns) {
        uint64_t word = 0;
        for (int32_t g = 0; g < kWordColumns; g += kGroup) word = (word << kGroup) | classByte(row + c + g);
        const uint64_t changes = RowChangeWriter::WordChanges(word, lastBit) | (forced != 0 ? kLeftmostWordBit : 0);
        writer.EmitWord(changes, static_cast<uint32_t>(c));
        lastBit = static_cast<uint32_t>(word & 1u);
        forced = 0;
    }
    for (; c + kGroup - 1 <= right && stepOverQuiet(kGroup); c += kGroup) {
        const uint32_t bits = classByte(row + c);
        writer.Emit(RowChangeWriter::Changes(bits, lastBit) | forced, static_cast<uint32_t>(c));
        lastBit = bits & 1u;
        forced = 0;
    }
    if (c <= right) {
        const int32_t columns = right - c + 1;
        uint32_t bits = 0;
        for (int32_t k = 0; k < columns; ++k) bits |= (classOf(row[c + k]) ^ 1u) << (kGroup - 1 - k);
        const uint32_t keep = (RowChangeWriter::kAllBits << (kGroup - columns)) & RowChangeWriter::kAllBits;
        writer.Emit((RowChangeWriter::Changes(bits, lastBit) | forced) & keep, static_cast<uint32_t>(c));
    }
    return runs->count = writer.Finish(static_cast<uint32_t>(right + 1));
}

}  // namespace vrx
