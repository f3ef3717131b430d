// Row scan of a 1-bit image, a byte at a time (see CLabelingBW.h).
//
// The row bytes are the class bytes themselves (bit 1 = class 0), so each
// byte goes straight through RowChangeWriter.  The first byte is masked to
// the columns from `left` on, with a change forced at `left`; the last byte
// is masked to the columns up to `right`, so bits after `right` never make a
// run.  The bytes between go eight at a time as one class word (read in
// row order, whatever the machine's byte order), then one at a time; a word
// of the class of the bit before it (blank paper, solid black) has no
// change and costs one test.
#include "toolkit/labeling/CLabelingBW.h"

#include "toolkit/labeling/ClassWord.h"
#include "toolkit/labeling/RowChangeWriter.h"

namespace vrx {

namespace {
constexpr int32_t kBitsPerByte = 8;
constexpr int32_t kWordBytes = 8;

inline uint32_t BitOfColumn(const uint8_t* row, int32_t column) {
    return (row[column / kBitsPerByte] >> (kBitsPerByte - 1 - column % kBitsPerByte)) & 1u;
}
}  // namespace

CLabelingBW::~CLabelingBW() = default;

uint32_t CLabelingBW::ScanRow(const uint8_t* row, int32_t left, int32_t right, CRunList* runs) const {
    RowChangeWriter writer(runs->edges.get());
    if (left > right) {
        // Not a valid area; only the end marker is recorded.
        runs->firstValue = left < static_cast<int32_t>(width) ? BitOfColumn(row, left) ^ 1u : 0u;
        return runs->count = writer.Finish(static_cast<uint32_t>(right + 1));
    }
    runs->firstValue = BitOfColumn(row, left) ^ 1u;  // class 1 = bit 0
    const int32_t firstByte = left / kBitsPerByte;
    const int32_t lastByte = right / kBitsPerByte;
    const uint32_t keepFrom = RowChangeWriter::kAllBits >> (left % kBitsPerByte);
    const uint32_t forced = RowChangeWriter::kLeftmostBit >> (left % kBitsPerByte);
    const uint32_t keepTo = (RowChangeWriter::kAllBits << (kBitsPerByte - 1 - right % kBitsPerByte)) &
                            RowChangeWriter::kAllBits;
    const auto base = [](int32_t b) { return static_cast<uint32_t>(b * kBitsPerByte); };

    uint32_t changes = (RowChangeWriter::Changes(row[firstByte], 0) & keepFrom) | forced;
    if (firstByte == lastByte) {
        writer.Emit(changes & keepTo, base(firstByte));
    } else {
        writer.Emit(changes, base(firstByte));
        int32_t b = firstByte + 1;
        for (; b + kWordBytes <= lastByte; b += kWordBytes)
            writer.EmitWord(RowChangeWriter::WordChanges(ClassWordOf(row + b), row[b - 1] & 1u), base(b));
        for (; b < lastByte; ++b) writer.Emit(RowChangeWriter::Changes(row[b], row[b - 1] & 1u), base(b));
        writer.Emit(RowChangeWriter::Changes(row[lastByte], row[lastByte - 1] & 1u) & keepTo, base(lastByte));
    }
    return runs->count = writer.Finish(static_cast<uint32_t>(right + 1));
}

}  // namespace vrx
