// Class codes of a page row, eight pixels at a time with AVX2.
//
// The three windows' sums and deviations of eight neighbouring pixels are
// formed in registers from the row's column sums and tested at once, so no
// statistic is stored between the sums and the codes.  Each case is a lane
// mask and the code is picked by blending; the result is the same as the
// per-pixel rule for every pixel.
#pragma once

#include <cstdint>

#include "core/CpuLevel.h"
#include "filters/base/ClassLimits.h"
#include "filters/base/WindowColumns.h"

namespace vrx {

#ifdef VRX_AVX2_LOOPS
// Codes of the row's first columns, eight at a time, from the column sums of
// its windows and its gray levels; `codes` holds each pixel's line flag
// (0 or 1) on entry.  Returns the number of columns done, a multiple of
// eight; the caller classifies the rest.
uint32_t RowCodesAvx2(const WindowColumns& columns, const uint8_t* gray, uint32_t width, const ClassLimits& lim,
                      uint8_t* codes);
#endif

}  // namespace vrx
