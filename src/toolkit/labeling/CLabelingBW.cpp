// Row scan of a 1-bit image, a byte at a time (see CLabelingBW.h).
//
// For each byte, byte XOR (byte >> 1 | last bit of the previous byte << 7)
// has bit 7 - k set exactly when pixel k differs from the pixel to its left.
// The first byte is masked to the columns from `left` on, with a change forced
// at `left`; the last byte is masked to the columns up to `right`.  The eight
// candidate columns of a byte are all stored at the output index, which
// advances by one for each set bit, so only the changes survive.
#include "toolkit/labeling/CLabelingBW.h"

namespace vrx {

namespace {
constexpr int32_t kBitsPerByte = 8;
constexpr uint32_t kAllBits = 0xFF;
constexpr uint32_t kLeftmostBit = 0x80;

inline uint32_t BitOfColumn(const uint8_t* row, int32_t column) {
    return (row[column / kBitsPerByte] >> (kBitsPerByte - 1 - column % kBitsPerByte)) & 1u;
}

// Stores the columns of the set bits of `changes` (bit 7 = column base).
inline uint32_t EmitChanges(uint32_t changes, uint32_t base, uint32_t* out, uint32_t index) {
    for (int32_t k = 0; k < kBitsPerByte; ++k) {
        out[index] = base + static_cast<uint32_t>(k);
        index += (changes >> (kBitsPerByte - 1 - k)) & 1u;
    }
    return index;
}
}  // namespace

CLabelingBW::~CLabelingBW() = default;

uint32_t CLabelingBW::ScanRow(const uint8_t* row, int32_t left, int32_t right, CRunList* runs) const {
    uint32_t* out = runs->edges.get();
    if (left > right) {
        // Not a valid area; only the end marker is recorded.
        runs->firstValue = left < static_cast<int32_t>(width) ? BitOfColumn(row, left) ^ 1u : 0u;
        out[0] = static_cast<uint32_t>(right + 1);
        runs->count = 1;
        return 1;
    }
    runs->firstValue = BitOfColumn(row, left) ^ 1u;  // class 1 = bit 0
    const int32_t firstByte = left / kBitsPerByte;
    const int32_t lastByte = right / kBitsPerByte;
    const uint32_t keepFrom = kAllBits >> (left % kBitsPerByte);
    const uint32_t keepTo = (kAllBits << (kBitsPerByte - 1 - right % kBitsPerByte)) & kAllBits;
    uint32_t index = 0;
    uint32_t carry = 0;  // last pixel of the previous byte
    for (int32_t b = firstByte; b <= lastByte; ++b) {
        const uint32_t byte = row[b];
        uint32_t changes = byte ^ ((byte >> 1) | (carry << (kBitsPerByte - 1)));
        carry = byte & 1u;
        if (b == firstByte) changes = (changes & keepFrom) | (kLeftmostBit >> (left % kBitsPerByte));
        if (b == lastByte) changes &= keepTo;
        if (changes == 0) continue;  // no change in this byte
        index = EmitChanges(changes, static_cast<uint32_t>(b * kBitsPerByte), out, index);
    }
    out[index++] = static_cast<uint32_t>(right + 1);
    runs->count = index;
    return index;
}

}  // namespace vrx
