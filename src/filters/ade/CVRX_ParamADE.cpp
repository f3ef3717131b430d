// Decoder of the ADE record, read as its declaration lists it.
#include "filters/ade/CVRX_ParamADE.h"

#include "params/RecordReader.h"

namespace vrx {

namespace {
constexpr uint32_t kLastClassifySwitch = 1;
constexpr const char* kClassifyCheckedAfter = "smoothingLevel";
}  // namespace

Result CVRX_ParamADE::Load(uint32_t sectionId, uint32_t resolution, uint32_t classifySwitch,
                           ADEParamRecord& r) {
    return LoadRecord(sectionId, kAdeRecordIndex, [&]() {
        RecordReader in(*this, resolution);
        if (classifySwitch > kLastClassifySwitch) in.FailAfter(kClassifyCheckedAfter, kReadFailure);
        return in.Read(r);
    });
}

}  // namespace vrx
