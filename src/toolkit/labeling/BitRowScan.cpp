// Run boundaries of a 1-bit row, a byte or a word at a time (see BitRowScan.h).
#include "toolkit/labeling/BitRowScan.h"

#include "toolkit/labeling/RowChangeWriter.h"

namespace vrx {

namespace {
constexpr int32_t kBitsPerByte = 8;
constexpr int32_t kWordBytes = 8;
}  // namespace

uint32_t ScanBitRow(const uint8_t* row, int32_t left, int32_t right, uint32_t* edges, uint32_t* firstValue) {
    RowChangeWriter writer(edges);
    *firstValue = ClassOfColumn(row, left);
    const int32_t firstByte = left / kBitsPerByte;
    const int32_t lastByte = right / kBitsPerByte;
    // With left = 10 the offset in the byte is 2, so the two columns before `left` are masked out.
    const uint32_t keepFrom = RowChangeWriter::kAllBits >> (left % kBitsPerByte);
    const uint32_t forced = RowChangeWriter::kLeftmostBit >> (left % kBitsPerByte);
    // With right = 10 the shift is 8 - 1 - 2 = 5, which keeps columns 8 to 10; the outer mask
    // drops the bits pushed above the byte.
    const uint32_t keepTo = (RowChangeWriter::kAllBits << (kBitsPerByte - 1 - right % kBitsPerByte)) &
                            RowChangeWriter::kAllBits;
    const auto base = [](int32_t b) { return static_cast<uint32_t>(b * kBitsPerByte); };

    // The 0 passed as the preceding bit cannot matter: a change it causes at the byte's first
    // column is masked out, or is forced there anyway when `left` starts the byte.
    uint32_t changes = (RowChangeWriter::Changes(row[firstByte], 0) & keepFrom) | forced;
    if (firstByte == lastByte) {
        writer.Emit(changes & keepTo, base(firstByte));
    } else {
        writer.Emit(changes, base(firstByte));
        int32_t b = firstByte + 1;
        // Stops short of the last byte, which still needs keepTo. With bytes 0 to 10, the word
        // covers 1 to 8, the next loop 9.
        for (; b + kWordBytes <= lastByte; b += kWordBytes)
            writer.EmitWord(RowChangeWriter::WordChanges(ClassWordOf(row + b), row[b - 1] & 1u), base(b));
        for (; b < lastByte; ++b) writer.Emit(RowChangeWriter::Changes(row[b], row[b - 1] & 1u), base(b));
        writer.Emit(RowChangeWriter::Changes(row[lastByte], row[lastByte - 1] & 1u) & keepTo, base(lastByte));
    }
    return writer.Finish(static_cast<uint32_t>(right + 1));
}

}  // namespace vrx
