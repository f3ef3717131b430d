// The catalogue lists each record's declaration once; its field list is
// derived from the declaration.  A record made of several declarations
// stored one after the other names them in that order.
#include "filters/RecordCatalogue.h"

#include <cstring>

#include "filters/aas/AASParamRecord.h"
#include "filters/ade/ADEParamRecord.h"
#include "filters/colorfilter/CFRecords.h"
#include "filters/hdbin/HDbinParamRecord.h"

namespace vrx {

namespace {
template <template <template <class> class> class... Fields>
RecordKind Kind(uint32_t index, const char* block) {
    return RecordKind{index, block, FieldsOf<Fields...>()};
}
}  // namespace

const std::vector<RecordKind>& RecordCatalogue() {
    static const std::vector<RecordKind> kinds = {
        Kind<ADEParamFields>(kAdeRecordIndex, "ade"),
        Kind<CFPresetFields, CFRecord3Fields>(kCFRecord3Index, "color-single"),
        Kind<CFPresetFields, CFRecord4Fields>(kCFRecord4Index, "color-multi"),
        Kind<HDbinCurveFields>(kHDbinCurveRecordIndex, "hdbin-curve"),
        Kind<AASParamFields>(kAasRecordIndex, "aas"),
        Kind<HDbinMainFields>(kHDbinMainRecordIndex, "hdbin"),
    };
    return kinds;
}

const RecordKind* FindRecordKind(const char* block) {
    for (const RecordKind& kind : RecordCatalogue())
        if (std::strcmp(kind.block, block) == 0) return &kind;
    return nullptr;
}

const RecordKind* FindRecordKind(uint32_t index) {
    for (const RecordKind& kind : RecordCatalogue())
        if (kind.index == index) return &kind;
    return nullptr;
}

}  // namespace vrx
