// The AAS filter's tuning record, record 8 of the caller's parameter set:
// the page-analysis block shared with the base (BaseParamFields), then the
// fields below, which steer the page threshold and the group decisions;
// members in file order.  Shares and the peak ratio are stored in
// thousandths.  AASParamRecord is the decoded record the filter uses (the
// base takes its block from it by slicing); AASParamRaw keeps what the file
// stores.
#pragma once

#include <cstdint>

#include "filters/base/BaseParamBlock.h"
#include "params/RecordForm.h"

namespace vrx {

constexpr uint32_t kAasRecordIndex = 8;

// F chooses what a member holds, so one declaration serves both the decoded and the raw record. A
// new field needs a member here and a line at the same place in VisitAasFields, because a visitor
// sees only the fields named there.
template <template <class> class F>
struct AASParamFields : BaseParamFields<F> {
    F<Plain<uint16_t>> backgroundOffset{};
    F<Interpolated32<uint32_t>> minGroupPixels{};
    F<Interpolated16<int16_t>> highGroupPercent{};
    // Stored in thousandths: 1500 in the file stands for a ratio of 1.5.
    F<Scaled16<1000>> peakRatio{};
    // With a weight of 32 and a highest bin of 400, a peak needs a prominence of 32 / 128 x 400 =
    // 100.
    F<Plain<int16_t>> peakWeight{};
    // AasRecordAccepted refuses the record unless these four bounds ascend; equal neighbours pass
    // and leave the band between them without width. The medium and flat shares follow the same
    // rule.
    F<Interpolated16<double, 1000>> highShare1{};
    F<Interpolated16<double, 1000>> highShare2{};
    F<Interpolated16<double, 1000>> highShare3{};
    F<Interpolated16<double, 1000>> highShare4{};
    F<Interpolated16<double, 1000>> mediumShare1{};
    F<Interpolated16<double, 1000>> mediumShare2{};
    F<Interpolated16<double, 1000>> mediumShare3{};
    // Bounds on a share that leaves high-variance pixels out: a group of 1000 pixels with 200 high
    // and 400 flat has a flat share of 400 / 800 = 0.5.
    F<Interpolated16<double, 1000>> flatShare1{};
    F<Interpolated16<double, 1000>> flatShare2{};
    F<Interpolated16<double, 1000>> flatShare3{};
    F<Plain<int16_t>> lightMean1{};
    F<Plain<int16_t>> lightMean2{};
    F<Plain<int16_t>> lightMean3{};
    // These ascend from the darkest step outward, so darkMean1 is the lowest. With 40, 60 and 80,
    // a mean of 50 lies below the second and third bounds but not the first.
    F<Plain<int16_t>> darkMean1{};
    F<Plain<int16_t>> darkMean2{};
    F<Plain<int16_t>> darkMean3{};
    F<Plain<int16_t>> thresholdScore{};
    F<Plain<int16_t>> mixedScore{};
};

// The fields after the common block.
template <class V, template <class> class... F>
void VisitAasFields(V& v, AASParamFields<F>&... r) {
    // Each r.member... expands to one argument per record passed, so a visitor can walk a decoded
    // and a raw record side by side and receive both values of a field in one call.
    v(Field("backgroundOffset", "how far below the background's most common level the page threshold starts"),
      r.backgroundOffset...);
    v(Field("minGroupPixels", "pixels from which a group is judged by its full statistics"), r.minGroupPixels...);
    v(Field("highGroupPercent", "high-variance share (percent) giving a smaller group Threshold"),
      r.highGroupPercent...);
    v(Field("peakRatio", "how far a histogram peak must stand over the bins two places away"), r.peakRatio...);
    v(Field("peakWeight", "prominence a peak needs, in 128ths of the highest bin"), r.peakWeight...);
    v(Field("highShare1", "share of high-variance pixels from which it adds to the score"), r.highShare1...);
    v(Field("highShare2", "upper bound of the first band of high-variance shares"), r.highShare2...);
    v(Field("highShare3", "upper bound of the second band of high-variance shares"), r.highShare3...);
    v(Field("highShare4", "upper bound of the third band of high-variance shares"), r.highShare4...);
    v(Field("mediumShare1", "share of medium-variance pixels from which it lowers the score"),
      r.mediumShare1...);
    v(Field("mediumShare2", "upper bound of the first band of medium-variance shares"), r.mediumShare2...);
    v(Field("mediumShare3", "upper bound of the second band of medium-variance shares"), r.mediumShare3...);
    v(Field("flatShare1", "first bound on the flat share of the pixels that are not high-variance"),
      r.flatShare1...);
    v(Field("flatShare2", "second bound on the same flat share"), r.flatShare2...);
    v(Field("flatShare3", "third bound on the same flat share"), r.flatShare3...);
    v(Field("lightMean1", "mean gray level from which a group counts as light"), r.lightMean1...);
    v(Field("lightMean2", "mean from which a light group scores a second step"), r.lightMean2...);
    v(Field("lightMean3", "mean from which a light group scores a third step"), r.lightMean3...);
    v(Field("darkMean1", "mean below which a dark group loses most"), r.darkMean1...);
    v(Field("darkMean2", "mean below which a dark group loses a second step"), r.darkMean2...);
    v(Field("darkMean3", "mean below which a group counts as dark"), r.darkMean3...);
    v(Field("thresholdScore", "score at or above which a group gets Threshold"), r.thresholdScore...);
    v(Field("mixedScore", "score at or above which a group gets Mixed"), r.mixedScore...);
}

template <class V, template <class> class... F>
void Visit(V& v, AASParamFields<F>&... r) {
    // The shared block comes first in the file, so it must be visited first; swapping the two
    // calls would make a reader that follows the visiting order take the wrong bytes for each
    // block.
    VisitBaseParams(v, r...);
    VisitAasFields(v, r...);
}

using AASParamRecord = AASParamFields<Decoded>;
using AASParamRaw = AASParamFields<Raw>;

}  // namespace vrx
