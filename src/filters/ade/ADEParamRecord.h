// The ADE filter's tuning record, as decoded from record 1 of the caller's
// parameter set.  Field order is the file order; fractional fields are stored
// in the file in hundredths.
#pragma once

#include <cstdint>

namespace vrx {

struct ADEParamRecord {
    int16_t mode = 0;               // colour constants, 0 to 3
    int16_t chromaGain = 0;         // colour differences scaled by (1024 + gain) / 1024 on output
    int16_t varianceThreshold = 0;  // lowest local variance of a detail pixel
    int16_t lineThreshold = 0;      // lowest cross-line contrast of a thin line
    int16_t alongLineMin = 0;       // bounds of the along-line second difference
    int16_t alongLineMax = 0;
    int16_t neutralCb = 0;          // largest |Cb| and |Cr| of neutral detail
    int16_t neutralCr = 0;
    int16_t smoothingLevel = 0;     // background smoothing kernel choice
    double cbFactor = 0.0;          // colour-difference factors of coloured detail
    double crFactor = 0.0;
    int16_t darkening = 0;          // subtracted from neutral detail
    int16_t neighbourOffset = 0;    // detail neighbour of a smoothed pixel counts as C + offset
    int16_t bgCbTolerance = 0;      // neutral-background test of the tone curve
    int16_t bgCrTolerance = 0;
    int16_t colourBgGammaRef = 0;   // gamma reference for a coloured background
    int16_t whiteMargin = 0;        // distance of the white point below the background
    int16_t meanLimit = 0;          // mean luminance from which the margin is doubled
    int16_t whiteMin = 0;           // lowest white point
    double gammaFactor = 0.0;       // gamma factor of the tone curve
    double colourBgGammaFactor = 0.0;
    int16_t sharpenStrength = 0;    // sharpening strength in 1/1024
    int16_t sharpenKernel = 0;      // 0 to 2
};

}  // namespace vrx
