// Colour constants of the ADE filter, one set per colour mode.
//
// Luminance is a weighted sum of red, green and blue in 1/1024 (the three
// weights add up to 1024); green is rebuilt from luminance and the red and
// blue differences with coefR and coefB.  maxCr and maxCb are the largest
// difference magnitudes that the weights allow, so they bound the colour
// difference planes and size their histograms.
#pragma once

#include <cstdint>

namespace vrx {

struct AdeColourConstants {
    uint32_t weightR = 0;
    uint32_t weightG = 0;
    uint32_t weightB = 0;
    uint32_t coefR = 0;
    uint32_t coefB = 0;
    uint32_t maxCr = 0;
    uint32_t maxCb = 0;
};

// The constants of `mode` (0 to 3); false for any other mode.
bool ColourConstantsForMode(int16_t mode, AdeColourConstants& out);

}  // namespace vrx
