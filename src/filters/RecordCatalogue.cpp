// The catalogue lists each record's declaration once; its field list is
// derived from the declaration.  A record made of several declarations
// stored one after the other names them in that order.
#include "filters/RecordCatalogue.h"

#include <cstring>
#include <type_traits>

#include "filters/aas/AASParamRecord.h"
#include "filters/aas/AasRecordCheck.h"
#include "filters/ade/ADEParamRecord.h"
#include "filters/colorfilter/CFRecords.h"
#include "filters/hdbin/CVRX_ParamHDbin2.h"
#include "filters/hdbin/HDbinParamRecord.h"
#include "params/RecordReader.h"

namespace vrx {

namespace {
// Visitor that flattens a decoded record: Visit calls it once per field, and each call appends one
// entry. It takes a single value per field, so it visits one record at a time.
class DecodedLister {
public:
    explicit DecodedLister(std::vector<DecodedValue>& values) : values_(values) {}
    template <class T>
    void operator()(const Field& f, const T& value) {
        // The widening to double hides the field's type, so the flag keeps it: an integer 3 and a
        // double 3.0 both become 3.0, with fractional false and true.
        values_.push_back(DecodedValue{f.name, static_cast<double>(value), std::is_floating_point_v<T>});
    }

private:
    std::vector<DecodedValue>& values_;
};

template <template <template <class> class> class Fields>
Result DecodeOne(CVRX_ParamBase& file, uint32_t resolution, std::vector<DecodedValue>& values,
                 Fields<Decoded>& record) {
    const Result result = RecordReader(file, resolution).Read(record);
    // The listing runs whatever the read returned, so the caller must look at the result before
    // relying on the values.
    DecodedLister lister(values);
    Visit(lister, record);
    return result;
}

template <template <template <class> class> class Fields>
Result DecodeOne(CVRX_ParamBase& file, uint32_t resolution, std::vector<DecodedValue>& values) {
    Fields<Decoded> record;
    return DecodeOne<Fields>(file, resolution, values, record);
}

template <template <template <class> class> class... Fields>
Result DecodeAll(CVRX_ParamBase& file, uint32_t resolution, std::vector<DecodedValue>& values) {
    // Cleared once for the whole record, since each DecodeOne below appends.
    values.clear();
    // The fold runs left to right and keeps the first failure: for color-single, if reading
    // CFPresetFields fails, CFRecord3Fields is neither read nor listed. Nothing here moves the
    // file between declarations, so each read starts where the one before left it.
    Result result = kOk;
    ((result = result == kOk ? DecodeOne<Fields>(file, resolution, values) : result), ...);
    return result;
}

// A record whose filter checks the decoded values at set-up and refuses the
// record (result 512) when `Accepted` is false.
template <template <template <class> class> class Fields, bool (*Accepted)(const Fields<Decoded>&)>
Result DecodeChecked(CVRX_ParamBase& file, uint32_t resolution, std::vector<DecodedValue>& values) {
    values.clear();
    Fields<Decoded> record;
    const Result result = DecodeOne<Fields>(file, resolution, values, record);
    // The check runs only after a successful read; a read failure keeps its own code.
    return result == kOk && !Accepted(record) ? kInvalid : result;
}

// One pack gives both the field list and the reader, so the two cover the same declarations in the
// same order.
template <template <template <class> class> class... Fields>
RecordKind Kind(uint32_t index, const char* block, const char* title) {
    return RecordKind{index, block, title, FieldsOf<Fields...>(), &DecodeAll<Fields...>};
}

template <template <template <class> class> class Fields, bool (*Accepted)(const Fields<Decoded>&)>
RecordKind CheckedKind(uint32_t index, const char* block, const char* title) {
    return RecordKind{index, block, title, FieldsOf<Fields>(), &DecodeChecked<Fields, Accepted>};
}
}  // namespace

const std::vector<RecordKind>& RecordCatalogue() {
    // Built on the first call and kept until the program ends, so pointers from FindRecordKind
    // stay valid and are not the caller's to free.
    static const std::vector<RecordKind> kinds = {
        Kind<ADEParamFields>(kAdeRecordIndex, "ade", "ADE: detail classification, tone curve, sharpening"),
        Kind<CFPresetFields, CFRecord3Fields>(kCFRecord3Index, "color-single",
                                              "colour filter, settings word 0 = 0: presets, cut level, knee curve"),
        Kind<CFPresetFields, CFRecord4Fields>(kCFRecord4Index, "color-multi",
                                              "colour filter, settings word 0 not 0: presets, floor curve"),
        Kind<HDbinCurveFields>(kHDbinCurveRecordIndex, "hdbin-curve", "HD binarization: tone curve"),
        CheckedKind<AASParamFields, AasRecordAccepted>(kAasRecordIndex, "aas",
                                                       "AAS: page analysis, then group decisions and thresholds"),
        CheckedKind<HDbinMainFields, MainRecordInRange>(kHDbinMainRecordIndex, "hdbin",
                                                        "HD binarization: variance windows, region thresholds, specks"),
    };
    return kinds;
}

// The match is exact and case-sensitive; block must not be null.
const RecordKind* FindRecordKind(const char* block) {
    for (const RecordKind& kind : RecordCatalogue())
        if (std::strcmp(kind.block, block) == 0) return &kind;
    return nullptr;
}

// The index is not a place in the vector: AAS has index 8 but stands fifth, hence the search.
const RecordKind* FindRecordKind(uint32_t index) {
    for (const RecordKind& kind : RecordCatalogue())
        if (kind.index == index) return &kind;
    return nullptr;
}

}  // namespace vrx
