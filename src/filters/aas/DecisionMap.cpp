// Packing two decision bytes (eight pixels) into one destination byte.  A
// decision is white exactly when its high bit is set and its low bit clear.
#include "filters/aas/DecisionMap.h"

#include "core/PixelLimits.h"

namespace vrx {

namespace {
// The white bits of four decisions, leftmost pixel first.
uint32_t WhiteNibble(uint8_t decisions) {
    const uint32_t high = (decisions >> 1) & 0x55u;  // bit 2i: pixel's high bit
    const uint32_t white = high & ~decisions & 0x55u;
    // Gather bits 6, 4, 2, 0 into bits 3, 2, 1, 0.
    return ((white >> 3) & 0x8u) | ((white >> 2) & 0x4u) | ((white >> 1) & 0x2u) | (white & 0x1u);
}
}  // namespace

void PackWhiteRow(const uint8_t* decisions, uint32_t width, uint8_t* destination) {
    const uint32_t whole = width / kPixelsPerByte;
    for (uint32_t b = 0; b < whole; ++b)
        destination[b] = static_cast<uint8_t>((WhiteNibble(decisions[2 * b]) << 4) | WhiteNibble(decisions[2 * b + 1]));
    const uint32_t rest = width % kPixelsPerByte;
    if (rest == 0) return;
    uint8_t last = 0;
    for (uint32_t i = 0; i < rest; ++i) {
        const uint32_t x = whole * kPixelsPerByte + i;
        if (ReadTwoBit(decisions, x) == kDecideWhite) last = static_cast<uint8_t>(last | (kLeftmostBit >> i));
    }
    destination[whole] = last;
}

}  // namespace vrx
