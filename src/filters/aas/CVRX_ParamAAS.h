// Decoder of the AAS record: the page-analysis block through the reader's
// common-record operation, then the AAS fields as their declaration lists
// them.
#pragma once

#include <cstdint>

#include "filters/aas/AASParamRecord.h"
#include "params/CVRX_ParamBase.h"

namespace vrx {

class CVRX_ParamAAS : public CVRX_ParamBase {
public:
    ~CVRX_ParamAAS() override = default;

    // Opens the file, decodes record 8 of section `sectionId` at `resolution`
    // into `record`, closes the file.  Unmapped result (0, -2 or -3).
    Result Load(uint32_t sectionId, uint32_t resolution, AASParamRecord& record);
};

}  // namespace vrx
