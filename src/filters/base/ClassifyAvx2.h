// The row loop of the pixel classification with AVX2.
//
// The three windows' sums and deviations of sixteen neighbouring pixels are
// formed in registers from the row's column sums and tested at once, with
// the line test, so nothing is stored between the sums and the codes.  Each
// case is a lane mask and the code is picked by blending.  The results are
// those of the per-pixel rules for every pixel.
#pragma once

#include <cstdint>

#include "core/CpuLevel.h"
#include "filters/base/ClassRules.h"
#include "filters/base/WindowColumns.h"

namespace vrx {

#ifdef VRX_AVX2_LOOPS
// Codes of a piece of a row, sixteen pixels at a time, from the piece's
// column sums and the row's gray levels: gray[-1] .. gray[width] are
// readable, gray[-1] and gray[width] repeating the row's end pixels where
// the piece reaches them.  Returns the number of columns done: all of them,
// or none when the piece is narrower than a step (the caller classifies it).
uint32_t RowCodesAvx2(const WindowColumns& columns, const uint8_t* gray, uint32_t width, const ClassLimits& lim,
                      const LineTest& test, uint8_t* codes);
#endif

}  // namespace vrx
