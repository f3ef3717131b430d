// The row loops of the pixel classification with AVX2.
//
// The three windows' sums and deviations of sixteen neighbouring pixels are
// formed in registers from the row's column sums and tested at once, so no
// statistic is stored between the sums and the codes.  Each case is a lane
// mask and the code is picked by blending.  The line test takes sixteen
// pixels at a time in 16-bit lanes.  The results are those of the per-pixel
// rules for every pixel.
#pragma once

#include <cstdint>

#include "core/CpuLevel.h"
#include "filters/base/ClassRules.h"
#include "filters/base/WindowColumns.h"

namespace vrx {

#ifdef VRX_AVX2_LOOPS
// Codes of the row's first columns, sixteen at a time, from the column sums of
// its windows and its gray levels; `codes` holds each pixel's line flag
// (0 or 1) on entry.  Returns the number of columns done, a multiple of
// sixteen; the caller classifies the rest.
uint32_t RowCodesAvx2(const WindowColumns& columns, const uint8_t* gray, uint32_t width, const ClassLimits& lim,
                      uint8_t* codes);

// Line flags (1 = line pixel) of the row's inner columns from column 1 on,
// sixteen at a time, the rows above and below given as for the per-pixel
// loop.  Returns the first column not done (at least 1).
uint32_t LineFlagsAvx2(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint32_t width,
                       const LineTest& test, uint8_t* flags);
#endif

}  // namespace vrx
