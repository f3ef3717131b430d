// The decision map of the AAS binarization: two bits per pixel, stored as
// rows of two-bit values (core/TwoBitRow.h).  Region decisions are combined
// by OR, so a pixel that one box makes black and another white ends as
// "diffuse".
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/TwoBitRow.h"

namespace vrx {

enum Decision : uint8_t {
    kUndecided = 0,
    kDecideBlack = 1,
    kDecideWhite = 2,
    kDecideDiffuse = 3,
};

constexpr size_t DecisionRowBytes(uint32_t width) { return TwoBitRowBytes(width); }

// Writes one 1-bit destination row: a pixel is white (1) when its decision
// is white.  The last byte of a row whose width is not a multiple of 8 holds
// 0 past the last pixel; bytes past ⌈width / 8⌉ are not written.
void PackWhiteRow(const uint8_t* decisions, uint32_t width, uint8_t* destination);

}  // namespace vrx
