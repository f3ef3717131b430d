// Decoder of the AAS record: the common block, then the AAS fields.
#include "filters/aas/CVRX_ParamAAS.h"

#include "params/RecordReader.h"

namespace vrx {

Result CVRX_ParamAAS::Load(uint32_t sectionId, uint32_t resolution, AASParamRecord& r) {
    return LoadRecord(sectionId, kAasRecordIndex, [&]() {
        const Result common = ReadCommonRecord(resolution, r.common);
        if (common != kOk) return common;
        AASParamFields<Decoded>& fields = r;
        return RecordReader(*this, resolution).Read(fields);
    });
}

}  // namespace vrx
