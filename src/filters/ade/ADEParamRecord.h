// The ADE filter's tuning record, record 1 of the caller's parameter set, in
// file order.  ADEParamRecord is the decoded record the filter uses;
// ADEParamRaw keeps what the file stores.
#pragma once

#include <cstdint>

#include "params/RecordForm.h"

namespace vrx {

// Keeps the decoded and the stored tuning values on one member list, so the two records cannot
// differ in their fields. The list takes its storage form as a template argument, and Visit passes
// the members on one by one with name and description. CVRX_ADE::Init has the decoded form filled
// and picks the colour constants from its mode; the tone curve later reads the white-point and
// gamma fields.
constexpr uint32_t kAdeRecordIndex = 1;
// Must match the last row of kByMode in AdeColourConstants.cpp; Init returns kInvalid for a mode
// without a row.
constexpr int16_t kAdeLastMode = 3;
constexpr int16_t kAdeLastSharpenKernel = 2;

template <template <class> class F>
struct ADEParamFields {
    F<Plain<int16_t>> mode{};
    F<Plain<int16_t>> chromaGain{};
    F<Plain<int16_t>> varianceThreshold{};
    F<Plain<int16_t>> lineThreshold{};
    F<Plain<int16_t>> alongLineMin{};
    F<Plain<int16_t>> alongLineMax{};
    F<Plain<int16_t>> neutralCb{};
    F<Plain<int16_t>> neutralCr{};
    F<Interpolated16<int16_t>> smoothingLevel{};
    F<Scaled16<100>> cbFactor{};
    F<Scaled16<100>> crFactor{};
    F<Plain<int16_t>> darkening{};
    F<Plain<int16_t>> neighbourOffset{};
    // Measured from the zero-difference index: with maxCb 204, a tolerance of 5 accepts a blue
    // peak from 199 to 209. Red must pass as well.
    F<Plain<int16_t>> bgCbTolerance{};
    F<Plain<int16_t>> bgCrTolerance{};
    F<Plain<int16_t>> colourBgGammaRef{};
    // With peak 230, white 250, margin 10 and a mean at meanLimit, 2 * 10 - 230 + 250 = 40 puts
    // the white point at 190, unless whiteMin is higher.
    F<Plain<int16_t>> whiteMargin{};
    F<Plain<int16_t>> meanLimit{};
    F<Plain<int16_t>> whiteMin{};
    // Init rejects zero or less. White point 200, black 40 and factor 1.0 give the exponent 1 /
    // 1.25 = 0.8.
    F<Scaled16<100>> gammaFactor{};
    F<Scaled16<100>> colourBgGammaFactor{};
    F<Interpolated16<int16_t>> sharpenStrength{};
    F<Stepped16<int16_t>> sharpenKernel{};
};

// Each call expands to the same member of every record passed, so several forms can be walked in
// step. A new field needs a line here as well as a member.
template <class V, template <class> class... F>
void Visit(V& v, ADEParamFields<F>&... r) {
    v(Field("mode", "colour constants of the luminance and colour differences", 0, kAdeLastMode), r.mode...);
    v(Field("chromaGain", "colour differences are scaled by (1024 + gain) / 1024 on output"), r.chromaGain...);
    v(Field("varianceThreshold", "lowest local variance of a detail pixel"), r.varianceThreshold...);
    v(Field("lineThreshold", "lowest cross-line contrast of a thin line"), r.lineThreshold...);
    v(Field("alongLineMin", "lower bound of the along-line second difference"), r.alongLineMin...);
    v(Field("alongLineMax", "upper bound of the along-line second difference"), r.alongLineMax...);
    v(Field("neutralCb", "largest |blue - luminance| of neutral detail"), r.neutralCb...);
    v(Field("neutralCr", "largest |red - luminance| of neutral detail"), r.neutralCr...);
    v(Field("smoothingLevel", "background smoothing kernel choice"), r.smoothingLevel...);
    v(Field("cbFactor", "blue-difference factor of coloured detail"), r.cbFactor...);
    v(Field("crFactor", "red-difference factor of coloured detail"), r.crFactor...);
    v(Field("darkening", "amount subtracted from neutral detail"), r.darkening...);
    v(Field("neighbourOffset", "a detail neighbour of a smoothed pixel counts as the centre plus this"),
      r.neighbourOffset...);
    v(Field("bgCbTolerance", "neutral-background test of the tone curve, blue difference"), r.bgCbTolerance...);
    v(Field("bgCrTolerance", "neutral-background test of the tone curve, red difference"), r.bgCrTolerance...);
    v(Field("colourBgGammaRef", "gamma reference for a coloured background"), r.colourBgGammaRef...);
    v(Field("whiteMargin", "distance of the white point below the background"), r.whiteMargin...);
    v(Field("meanLimit", "mean luminance from which the white margin is doubled"), r.meanLimit...);
    v(Field("whiteMin", "lowest white point"), r.whiteMin...);
    v(Field("gammaFactor", "gamma factor of the tone curve"), r.gammaFactor...);
    v(Field("colourBgGammaFactor", "gamma factor for a coloured background"), r.colourBgGammaFactor...);
    v(Field("sharpenStrength", "sharpening strength in 1/1024"), r.sharpenStrength...);
    v(Field("sharpenKernel", "sharpening kernel", 0, kAdeLastSharpenKernel), r.sharpenKernel...);
}

using ADEParamRecord = ADEParamFields<Decoded>;
using ADEParamRaw = ADEParamFields<Raw>;

}  // namespace vrx
