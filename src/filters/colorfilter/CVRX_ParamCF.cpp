// Decoder of records 3 and 4: the shared preset block, then each record's
// fields in file order.
#include "filters/colorfilter/CVRX_ParamCF.h"

#include "params/RecordReader.h"

namespace vrx {

namespace {

constexpr double kTenths = 10.0;
constexpr int32_t kFullCircle = 360;

// The ten hue pairs, then the ten weight triples.
void ReadPresets(RecordReader& in, CFPreset (&presets)[kPresets]) {
    for (CFPreset& p : presets) {
        int16_t to = 0;
        in.Plain16(p.hueFrom).Plain16(to);
        if (!in.ok()) return;
        p.hueTo = to < p.hueFrom ? to + kFullCircle : to;
    }
    for (CFPreset& p : presets)
        in.Scaled16(p.weightR, kHundredths).Scaled16(p.weightG, kHundredths).Scaled16(p.weightB, kHundredths);
}

void ReadWeights(RecordReader& in, double (&weights)[kChannels]) {
    for (double& w : weights) in.Scaled16(w, kTenths);
}

}  // namespace

Result CVRX_ParamCF::LoadRecord3(uint32_t sectionId, CFRecord3& r) {
    return LoadRecord(sectionId, kCFRecord3Index, [&]() {
        RecordReader in(*this, 0);
        ReadPresets(in, r.presets);
        in.Plain16(r.minChroma)
            .Plain16(r.minLuma)
            .Plain16(r.speckLimit)
            .Scaled16(r.colorRatio, kHundredths)
            .Plain16(r.fixedCut)
            .Scaled16(r.kneeGamma, kTenths)
            .Plain16(r.kneeA)
            .Plain16(r.kneeB)
            .Plain16(r.kneeC)
            .Plain16(r.kneeSpare);
        ReadWeights(in, r.weights0);
        ReadWeights(in, r.weights1);
        return in.result();
    });
}

Result CVRX_ParamCF::LoadRecord4(uint32_t sectionId, CFRecord4& r) {
    return LoadRecord(sectionId, kCFRecord4Index, [&]() {
        RecordReader in(*this, 0);
        ReadPresets(in, r.presets);
        in.Plain16(r.minChroma)
            .Plain16(r.minLuma)
            .Plain16(r.speckLimit)
            .Plain16(r.knee)
            .Plain16(r.floor)
            .Scaled16(r.gamma1, kTenths)
            .Scaled16(r.gamma2, kTenths);
        ReadWeights(in, r.weights0);
        ReadWeights(in, r.weights1);
        return in.result();
    });
}

}  // namespace vrx
