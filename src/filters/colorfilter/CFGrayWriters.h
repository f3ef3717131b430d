// Writing the finished gray page to the caller's destination.
//
// An 8-bit destination takes each row of the gray page as it is.  A 1-bit
// destination takes a pixel as white when its gray value reaches the page's
// threshold; every byte that holds a pixel of the row is written, the bits
// after the last pixel as 0.  Bytes after a row's pixels stay the caller's.
// The threshold comes from the caller's level a0 (limited to 0..255) on a
// power curve of exponent 5/9, so that 0 makes every pixel white and 255
// only pixels of gray 255.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrx {

uint8_t BinThreshold(int32_t a0);

void WriteGray8(const uint8_t* gray, uint32_t width, uint32_t height, uint8_t* dst, size_t dstRowBytes);

void WriteGray1(const uint8_t* gray, uint32_t width, uint32_t height, uint8_t threshold, uint8_t* dst,
                size_t dstRowBytes);

}  // namespace vrx
