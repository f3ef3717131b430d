// Page-adaptive choice of the HD binarization's parameter set, edge
// sensitivity and speck area, from the page's own statistics: set 3 for rough
// paper (stains, bleed-through, fibres), set 2 for faint strokes on clean
// paper, set 1 otherwise; the edge sensitivity scaled by a power (2.5) of the
// darkest strokes' contrast over the set's reference contrast; specks up to
// half a stroke's square removed.  For integrators: measure the 8-bit gray
// page, create the handle with `parameterSet` as cfg[0], and pass
// `BinOverrideFor(choice)` to VRXBinDo2Ex on a fresh handle (the override's
// changes stay in the handle).  The rules assume the default parameter file
// and a TqVRX.ini that leaves the edge sensitivity at 100.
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
    double strokeWidth = 0.0;     // median length of the rows' runs of such pixels, in pixels
    uint32_t dpi = 0;             // resolution the page was measured at
};

struct BinChoice {
    uint32_t parameterSet = 1;        // section of TqVRX.prm
    int32_t edgeSensitivityDown = 0;  // for VRXBinOverride: negative raises the sensitivity
    int32_t noiseLevel = 1;           // for VRXBinOverride: 1 keeps the set's speck area
};

PageStatistics MeasurePage(const uint8_t* gray, uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t dpi);

BinChoice ChooseBinSet(const PageStatistics& stats);

inline BinChoice ChooseBinSet(const uint8_t* gray, uint32_t width, uint32_t height, uint32_t rowBytes,
                              uint32_t dpi) {
    return ChooseBinSet(MeasurePage(gray, width, height, rowBytes, dpi));
}

// The full 20-byte override that applies the choice: the sensitivity change
// and the noise level, no threshold change, levelling on.
VRXBinOverride BinOverrideFor(const BinChoice& choice);

}  // namespace vrxtools
