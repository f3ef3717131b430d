// Decoder of records 9 and 5, read as their declarations list them.
#include "filters/hdbin/CVRX_ParamHDbin2.h"

#include "params/RecordReader.h"

namespace vrx {

namespace {
bool RadiusInRange(int16_t radius) { return radius >= 0 && radius <= kMaxWindowRadius; }
}  // namespace

bool MainRecordInRange(const HDbinParamRecord& r) {
    // The level is unsigned, so only its upper end needs a test. The radii are signed, and a
    // negative one would turn into a huge window once the filter casts it to uint32_t.
    return r.defaultLevel <= kMaxDefaultLevel && RadiusInRange(r.meanRadius) && RadiusInRange(r.varianceRadius);
}

Result CVRX_ParamHDbin2::LoadMain(uint32_t sectionId, uint32_t resolution, HDbinParamRecord& r) {
    return LoadRecord(sectionId, kHDbinMainRecordIndex, [&]() {
        RecordReader in(*this, resolution);
        in.Read(r);
        // The test needs the decoded radii, so it follows the read; r is filled in place and not
        // reset on refusal.
        if (!MainRecordInRange(r)) in.Fail(kInvalid);
        return in.result();
    });
}

Result CVRX_ParamHDbin2::LoadCurve(uint32_t sectionId, uint32_t resolution, HDbinToneCurve& c) {
    return LoadRecord(sectionId, kHDbinCurveRecordIndex, [&]() { return RecordReader(*this, resolution).Read(c); });
}

}  // namespace vrx
