// Decoder of the AAS record: the common block, then the AAS fields.
#include "filters/aas/CVRX_ParamAAS.h"

#include "params/RecordReader.h"

namespace vrx {

Result CVRX_ParamAAS::Load(uint32_t sectionId, uint32_t resolution, AASParamRecord& r) {
    return LoadRecord(sectionId, kAasRecordIndex, [&]() {
        const Result common = ReadCommonRecord(resolution, r);
        if (common != kOk) return common;
        RecordReader in(*this, resolution);
        AASParamRaw stored;
        VisitAasFields(in, stored, r);
        return in.result();
    });
}

}  // namespace vrx
