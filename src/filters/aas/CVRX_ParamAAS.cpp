// Decoder of the AAS record: one chain of field reads in file order.
#include "filters/aas/CVRX_ParamAAS.h"

#include "params/RecordReader.h"

namespace vrx {

Result CVRX_ParamAAS::Load(uint32_t sectionId, uint32_t resolution, AASParamRecord& r) {
    return LoadRecord(sectionId, kAasRecordIndex, [&]() {
        const Result common = ReadCommonRecord(resolution, r.common);
        if (common != kOk) return common;
        RecordReader in(*this, resolution);
        in.Plain16(r.backgroundOffset)
            .Interpolated32(r.minGroupPixels)
            .Interpolated16(r.highGroupPercent)
            .Scaled16(r.peakRatio, kThousandths)
            .Plain16(r.peakWeight)
            .InterpolatedScaled16(r.highShare1, kThousandths)
            .InterpolatedScaled16(r.highShare2, kThousandths)
            .InterpolatedScaled16(r.highShare3, kThousandths)
            .InterpolatedScaled16(r.highShare4, kThousandths)
            .InterpolatedScaled16(r.mediumShare1, kThousandths)
            .InterpolatedScaled16(r.mediumShare2, kThousandths)
            .InterpolatedScaled16(r.mediumShare3, kThousandths)
            .InterpolatedScaled16(r.flatShare1, kThousandths)
            .InterpolatedScaled16(r.flatShare2, kThousandths)
            .InterpolatedScaled16(r.flatShare3, kThousandths)
            .Plain16(r.lightMean1)
            .Plain16(r.lightMean2)
            .Plain16(r.lightMean3)
            .Plain16(r.darkMean1)
            .Plain16(r.darkMean2)
            .Plain16(r.darkMean3)
            .Plain16(r.thresholdScore)
            .Plain16(r.mixedScore);
        return in.result();
    });
}

}  // namespace vrx
