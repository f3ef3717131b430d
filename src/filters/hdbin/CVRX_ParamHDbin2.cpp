// Decoder of records 9 and 5: chains of field reads in file order.
#include "filters/hdbin/CVRX_ParamHDbin2.h"

#include "params/RecordReader.h"
#include "core/SafeConvert.h"

namespace vrx {

namespace {
constexpr double kAreaResolution = 600.0;  // resolution at which file areas are given

bool RadiusInRange(int16_t radius) { return radius >= 0 && radius <= kMaxWindowRadius; }
}  // namespace

bool MainRecordInRange(const HDbinParamRecord& r) {
    return r.defaultLevel <= kMaxDefaultLevel && RadiusInRange(r.meanRadius) && RadiusInRange(r.varianceRadius);
}

double AreaScale(uint32_t resolution) { return resolution / kAreaResolution; }

int32_t ScaleArea(double area, uint32_t resolution) {
    const double s = AreaScale(resolution);
    return TruncToInt32(area * s * s);
}

Result CVRX_ParamHDbin2::LoadMain(uint32_t sectionId, uint32_t resolution, HDbinParamRecord& r) {
    return LoadRecord(sectionId, kHDbinMainRecordIndex, [&]() {
        RecordReader in(*this, resolution);
        int32_t word = 0;
        uint32_t unused = 0;
        in.Stepped16(r.meanRadius).Stepped16(r.varianceRadius).Plain32(r.edgeVariance).Plain32(unused);
        if (in.Plain32(word).ok()) r.edgeRatio = word / kTenThousandths;
        in.Plain32(r.flatVariance);
        if (in.Plain32(word).ok()) r.minChildArea = ScaleArea(word, resolution);
        if (in.Plain32(word).ok()) r.misfitRatio = word / kTenThousandths;
        in.Plain16(r.defaultLevel)
            .Scaled16(r.mixedRatio, kThousandths)
            .Plain16(r.whiteEdgeShift)
            .Plain16(r.blackEdgeShift)
            .Plain32(unused)
            .SteppedSharedKeys16(r.minRegionSize)
            .SteppedSharedKeys16(r.noiseArea);
        if (!MainRecordInRange(r)) in.Fail(kInvalid);
        return in.result();
    });
}

Result CVRX_ParamHDbin2::LoadCurve(uint32_t sectionId, uint32_t resolution, HDbinToneCurve& c) {
    return LoadRecord(sectionId, kHDbinCurveRecordIndex, [&]() {
        RecordReader in(*this, resolution);
        in.Plain16(c.curveX1)
            .Plain16(c.curveY1)
            .Plain16(c.curveX2)
            .Plain16(c.curveY2)
            .Scaled16(c.curveGamma, kHundredths)
            .Interpolated16(c.curveSpare);
        return in.result();
    });
}

}  // namespace vrx
