// Writing one run of a region into the 1-bit page.
//
// A pixel is light (bit set) when its gray level reaches the lowest light
// level of its kind: one level for every pixel of a flat region, or, in an
// edge region, a level chosen by the pixel's edge flag.  Bits are packed
// eight columns to a byte, leftmost column in bit 7, and ORed into the row
// (the page is cleared before the regions are written; regions do not
// overlap).  With SSE2 the run is covered by groups of sixteen columns that
// start on a multiple of sixteen, each compared at once and masked to the
// run's columns; the portable loop gives the same bits.
#pragma once

#include <cstdint>

namespace vrx {

// Lowest light level by edge flag (flat 0, unused 1, dark side 2, light side
// 3); the unused flag takes the flat level (byFlag[1] == byFlag[0]).
struct LightLevels {
    uint8_t byFlag[4];
};

// Sets bit x of `out` for columns left..right with gray[x] >= level.
// Columns 0..readable-1 of gray (readable > right) may be read; `out` holds
// the bytes of those columns.
void SetLightBitsFlat(uint8_t* out, const uint8_t* gray, uint32_t left, uint32_t right, uint8_t level,
                      uint32_t readable);
// Sets bit x of `out` for columns left..right with
// gray[x] >= levels.byFlag[flags[x] & 3]; gray and flags as for the above.
void SetLightBitsEdge(uint8_t* out, const uint8_t* gray, const uint8_t* flags, uint32_t left, uint32_t right,
                      const LightLevels& levels, uint32_t readable);

}  // namespace vrx
