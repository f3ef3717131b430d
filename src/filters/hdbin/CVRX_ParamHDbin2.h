// Decoder of the HD binarization's two parameter records.
//
// Record 9 holds the main parameters; its radii are stepped resolution
// tables, and two further rows of five values share the keys of the second
// table.  Areas are given for 600 dpi and scaled by (resolution / 600)^2.
// Record 5 holds the tone curve.  A decoded default level above 255, or a
// radius outside 0..10, is refused: the level indexes 256-entry tables and
// larger windows overflow the 32-bit window sums.
#pragma once

#include <cstdint>

#include "filters/hdbin/HDbinParamRecord.h"
#include "params/AreaScale.h"
#include "params/CVRX_ParamBase.h"

namespace vrx {

class CVRX_ParamHDbin2 : public CVRX_ParamBase {
public:
    ~CVRX_ParamHDbin2() override = default;

    // Each opens the file, decodes its record of section `sectionId`, closes
    // the file; unmapped result (0, -2 or -3).
    Result LoadMain(uint32_t sectionId, uint32_t resolution, HDbinParamRecord& record);
    Result LoadCurve(uint32_t sectionId, uint32_t resolution, HDbinToneCurve& curve);
};

// True when the default level and both radii are within their ranges.  A
// refused record stays in a handle whose set-up failed, so the process call
// asks again before it sizes any window from it.
bool MainRecordInRange(const HDbinParamRecord& record);

}  // namespace vrx
