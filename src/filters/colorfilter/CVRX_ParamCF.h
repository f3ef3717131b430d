// Decoder of the colour filter's records 3 and 4.
//
// Both records are read as their declarations list them: the preset block,
// then the record's own fields.  A preset's end hue below its start gets
// 360 added once its pair has been read.
#pragma once

#include <cstdint>

#include "filters/colorfilter/CFRecords.h"
#include "params/CVRX_ParamBase.h"

namespace vrx {

class CVRX_ParamCF : public CVRX_ParamBase {
public:
    ~CVRX_ParamCF() override = default;

    // Open, decode the record of section `sectionId`, close.  Unmapped result
    // (0, -2 from Open, or -3 for a failed seek or read).
    Result LoadRecord3(uint32_t sectionId, CFRecord3& record);
    Result LoadRecord4(uint32_t sectionId, CFRecord4& record);
};

}  // namespace vrx
