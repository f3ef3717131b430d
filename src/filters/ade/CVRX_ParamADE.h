// Decoder of the ADE record.
//
// The record is read front to back in file order.  The classification switch
// of the configuration array is checked in the middle of the record, after
// the smoothing level: a switch other than 0 or 1 ends the decode there as a
// read failure, so the later fields keep the values they had.
#pragma once

#include <cstdint>

#include "filters/ade/ADEParamRecord.h"
#include "params/CVRX_ParamBase.h"

namespace vrx {

class CVRX_ParamADE : public CVRX_ParamBase {
public:
    ~CVRX_ParamADE() override = default;

    // Opens the file, decodes record 1 of section `sectionId` at `resolution`
    // into `record`, closes the file.  Unmapped result (0, -2 or -3).
    Result Load(uint32_t sectionId, uint32_t resolution, uint32_t classifySwitch,
                ADEParamRecord& record);
};

}  // namespace vrx
