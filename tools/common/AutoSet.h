// Page-adaptive choice of the HD binarization's parameter set and edge
// sensitivity, from the page's own statistics.  For integrators: measure the
// 8-bit gray page, create the handle with `parameterSet` as cfg[0], and pass
// `BinOverrideFor(choice)` to VRXBinDo2Ex on a fresh handle (the override's
// change of the edge sensitivity stays in the handle).
//
//     vrxtools::BinChoice c = vrxtools::ChooseBinSet(gray, width, height, rowBytes, dpi);
//     const uint32_t cfg[5] = {c.parameterSet, dpi, 0, 0, 0};
//     VRXBinNew2(cfg, NULL, &bin);
//     VRXBinOverride o = vrxtools::BinOverrideFor(c);
//     VRXBinDo2Ex(gray, bits, &desc, &o, bin);
#pragma once

#include <cstdint>

#include "TqVRX.h"

namespace vrxtools {

// Gray-level statistics of a page, all in gray levels (0 black, 255 white).
struct PageStatistics {
    double paperLevel = 0.0;      // typical level of the paper (light cells)
    double paperSpread = 0.0;     // spread of the paper level over the page (shading, stains)
    double inkLevel = 0.0;        // level of the darkest strokes
    double strokeContrast = 0.0;  // paperLevel - inkLevel
    double noise = 0.0;           // range of the gray levels within a cell of bare paper
    double darkShare = 0.0;       // share of pixels nearer the ink level than the paper level
};

struct BinChoice {
    uint32_t parameterSet = 1;        // section of TqVRX.prm
    int32_t edgeSensitivityDown = 0;  // for VRXBinOverride: negative raises the sensitivity
};

PageStatistics MeasurePage(const uint8_t* gray, uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t dpi);

BinChoice ChooseBinSet(const PageStatistics& stats);

inline BinChoice ChooseBinSet(const uint8_t* gray, uint32_t width, uint32_t height, uint32_t rowBytes,
                              uint32_t dpi) {
    return ChooseBinSet(MeasurePage(gray, width, height, rowBytes, dpi));
}

// The full 20-byte override that applies the choice: sensitivity change only,
// no threshold change, no extra noise reduction, levelling on.
VRXBinOverride BinOverrideFor(const BinChoice& choice);

}  // namespace vrxtools
