// Decoder of the ADE record: one chain of field reads in file order.
#include "filters/ade/CVRX_ParamADE.h"

#include "params/RecordReader.h"

namespace vrx {

Result CVRX_ParamADE::Load(uint32_t sectionId, uint32_t resolution, uint32_t classifySwitch,
                           ADEParamRecord& r) {
    return LoadRecord(sectionId, kAdeRecordIndex, [&]() {
        RecordReader in(*this, resolution);
        in.Plain16(r.mode)
            .Plain16(r.chromaGain)
            .Plain16(r.varianceThreshold)
            .Plain16(r.lineThreshold)
            .Plain16(r.alongLineMin)
            .Plain16(r.alongLineMax)
            .Plain16(r.neutralCb)
            .Plain16(r.neutralCr)
            .Interpolated16(r.smoothingLevel);
        if (classifySwitch > 1) in.Fail(kReadFailure);
        in.Scaled16(r.cbFactor, kHundredths)
            .Scaled16(r.crFactor, kHundredths)
            .Plain16(r.darkening)
            .Plain16(r.neighbourOffset)
            .Plain16(r.bgCbTolerance)
            .Plain16(r.bgCrTolerance)
            .Plain16(r.colourBgGammaRef)
            .Plain16(r.whiteMargin)
            .Plain16(r.meanLimit)
            .Plain16(r.whiteMin)
            .Scaled16(r.gammaFactor, kHundredths)
            .Scaled16(r.colourBgGammaFactor, kHundredths)
            .Interpolated16(r.sharpenStrength)
            .Stepped16(r.sharpenKernel);
        return in.result();
    });
}

}  // namespace vrx
