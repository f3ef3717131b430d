// A record tuned like a scanned page at 300 dpi, for the internal page tests
// and the benchmark.
#pragma once

#include <cstdint>

#include "AdeTestPeer.h"
#include "filters/ade/CVRX_ADE.h"

namespace vrxtest {

// Mode 0 and a record tuned like a scanned page at 300 dpi.
inline void ConfigureScanLike(vrx::CVRX_ADE& ade, uint32_t classify) {
    using vrx::AdeTestPeer;
    AdeTestPeer::SetMode(ade, 0);
    AdeTestPeer::SetSwitches(ade, classify, 0);
    vrx::ADEParamRecord& p = AdeTestPeer::Param(ade);
    p.varianceThreshold = 60;
    p.lineThreshold = 80;
    p.alongLineMin = -60;
    p.alongLineMax = 60;
    p.neutralCb = 12;
    p.neutralCr = 12;
    p.smoothingLevel = 10;
    p.cbFactor = 1.3;
    p.crFactor = 1.3;
    p.darkening = 30;
    p.neighbourOffset = 10;
    p.bgCbTolerance = 8;
    p.bgCrTolerance = 8;
    p.colourBgGammaRef = 200;
    p.whiteMargin = 6;
    p.meanLimit = 160;
    p.whiteMin = 180;
    p.gammaFactor = 1.1;
    p.colourBgGammaFactor = 1.2;
    p.sharpenStrength = 300;
    p.sharpenKernel = 1;
}

}  // namespace vrxtest
