// The two baselines every binarization is compared with on the same page:
// a global Otsu threshold and Sauvola's local threshold.
#pragma once

#include "PageFiles.h"
#include "Scores.h"

namespace vrxquality {

// Ink where gray <= the level that maximises the between-class variance.
InkMap OtsuInk(const GrayPage& page);

// Ink where gray <= m * (1 + k * (s / 128 - 1)), m and s the mean and standard
// deviation over a window x window square (clipped at the page's edges).
InkMap SauvolaInk(const GrayPage& page, uint32_t window = 31, double k = 0.2);

// Ink where the gray level is at most `level`.
InkMap InkAtOrBelow(const GrayPage& page, uint8_t level);

}  // namespace vrxquality
