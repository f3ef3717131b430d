// The colour filter's two tuning records, records 3 and 4 of the caller's
// parameter set, declared once in file order.
//
// Both records start with the same block of ten preset colours: first the
// ten hue pairs, then the ten weight triples (hundredths) that convert a
// pixel of the preset's hue to gray.  Record 3 goes on with the selection
// limits, the cut level and the knee curve, record 4 with the selection
// limits and the floor curve; both end with the two weight sets (tenths) of
// the ordinary gray conversion.  Every word is a plain 16-bit value.
//
// CFRecord3 and CFRecord4 are the decoded records the filter uses: the
// record's own fields, and the presets as the filter reads them, with the
// end hue of a preset that wraps through 0 raised by 360.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/PixelLimits.h"
#include "params/RecordForm.h"

namespace vrx {

constexpr uint32_t kCFRecord3Index = 3;
constexpr uint32_t kCFRecord4Index = 4;
constexpr uint32_t kPresets = 10;
constexpr uint32_t kChannels = 3;
constexpr size_t kPresetHueWords = 2 * kPresets;
constexpr size_t kPresetWeightWords = kChannels * kPresets;

constexpr const char* kPresetHueNames[kPresetHueWords] = {
    "preset0HueFrom", "preset0HueTo", "preset1HueFrom", "preset1HueTo",
    "preset2HueFrom", "preset2HueTo", "preset3HueFrom", "preset3HueTo",
    "preset4HueFrom", "preset4HueTo", "preset5HueFrom", "preset5HueTo",
    "preset6HueFrom", "preset6HueTo", "preset7HueFrom", "preset7HueTo",
    "preset8HueFrom", "preset8HueTo", "preset9HueFrom", "preset9HueTo",
};
constexpr const char* kPresetWeightNames[kPresetWeightWords] = {
    "preset0WeightR", "preset0WeightG", "preset0WeightB",
    "preset1WeightR", "preset1WeightG", "preset1WeightB",
    "preset2WeightR", "preset2WeightG", "preset2WeightB",
    "preset3WeightR", "preset3WeightG", "preset3WeightB",
    "preset4WeightR", "preset4WeightG", "preset4WeightB",
    "preset5WeightR", "preset5WeightG", "preset5WeightB",
    "preset6WeightR", "preset6WeightG", "preset6WeightB",
    "preset7WeightR", "preset7WeightG", "preset7WeightB",
    "preset8WeightR", "preset8WeightG", "preset8WeightB",
    "preset9WeightR", "preset9WeightG", "preset9WeightB",
};

template <template <class> class F>
struct CFPresetFields {
    std::array<F<Plain<int16_t>>, kPresetHueWords> hues{};          // from, to of each preset
    std::array<F<Scaled16<100>>, kPresetWeightWords> weights{};     // red, green, blue of each preset
};

template <class V, template <class> class... F>
void Visit(V& v, CFPresetFields<F>&... r) {
    for (size_t i = 0; i < kPresetHueWords; ++i)
        v(Field(kPresetHueNames[i], i % 2 == 0 ? "start hue of the preset, degrees"
                                               : "end hue of the preset, degrees; below the start it wraps through 0"),
          r.hues[i]...);
    for (size_t i = 0; i < kPresetWeightWords; ++i)
        v(Field(kPresetWeightNames[i], "channel weight of the preset's gray conversion"), r.weights[i]...);
}

template <template <class> class F>
struct CFRecord3Fields {
    F<Plain<uint16_t>> minChroma{};
    F<Plain<uint16_t>> minLuma{};
    F<Plain<uint16_t>> speckLimit{};
    F<Scaled16<100>> colorRatio{};
    F<Plain<uint16_t>> fixedCut{};
    F<Scaled16<10>> kneeGamma{};
    F<Plain<uint16_t>> kneeA{};
    F<Plain<uint16_t>> kneeB{};
    F<Plain<uint16_t>> kneeC{};
    F<Reserved<uint16_t>> kneeSpare{};
    std::array<F<Scaled16<10>>, kChannels> weights0{};
    std::array<F<Scaled16<10>>, kChannels> weights1{};
};

constexpr const char* kWeights0Names[kChannels] = {"weights0R", "weights0G", "weights0B"};
constexpr const char* kWeights1Names[kChannels] = {"weights1R", "weights1G", "weights1B"};

template <class V, template <class> class... F>
void Visit(V& v, CFRecord3Fields<F>&... r) {
    v(Field("minChroma", "a pixel is selected only above this chroma"), r.minChroma...);
    v(Field("minLuma", "a pixel is selected only above this luminance"), r.minLuma...);
    v(Field("speckLimit", "isolated-pixel limit of speck removal"), r.speckLimit...);
    v(Field("colorRatio", "least share of selected pixels in the page for an automatic cut level"), r.colorRatio...);
    v(Field("fixedCut", "cut level when the share is smaller"), r.fixedCut...);
    v(Field("kneeGamma", "exponent of the knee curve"), r.kneeGamma...);
    v(Field("kneeA", "knee curve: divisor of the slope ratio"), r.kneeA...);
    v(Field("kneeB", "knee curve: dividend of the slope ratio"), r.kneeB...);
    v(Field("kneeC", "knee curve: horizontal shift"), r.kneeC...);
    v(Field("kneeSpare", "read, not used"), r.kneeSpare...);
    for (size_t c = 0; c < kChannels; ++c)
        v(Field(kWeights0Names[c], "ordinary gray conversion, configuration element 3 = 0"), r.weights0[c]...);
    for (size_t c = 0; c < kChannels; ++c)
        v(Field(kWeights1Names[c], "ordinary gray conversion, configuration element 3 not 0"), r.weights1[c]...);
}

template <template <class> class F>
struct CFRecord4Fields {
    F<Plain<uint16_t>> minChroma{};
    F<Plain<uint16_t>> minLuma{};
    F<Plain<uint16_t>> speckLimit{};
    F<Plain<uint16_t>> knee{};
    F<Plain<uint16_t>> floor{};
    F<Scaled16<10>> gamma1{};
    F<Scaled16<10>> gamma2{};
    std::array<F<Scaled16<10>>, kChannels> weights0{};
    std::array<F<Scaled16<10>>, kChannels> weights1{};
};

template <class V, template <class> class... F>
void Visit(V& v, CFRecord4Fields<F>&... r) {
    v(Field("minChroma", "a pixel is selected only above this chroma"), r.minChroma...);
    v(Field("minLuma", "a pixel is selected only above this luminance"), r.minLuma...);
    v(Field("speckLimit", "isolated-pixel limit of speck removal"), r.speckLimit...);
    v(Field("knee", "knee position of the floor curve", 0, kWhite), r.knee...);
    v(Field("floor", "output level of input 0 of the floor curve"), r.floor...);
    v(Field("gamma1", "exponent of the floor curve above the knee"), r.gamma1...);
    v(Field("gamma2", "exponent of the floor curve below the knee"), r.gamma2...);
    for (size_t c = 0; c < kChannels; ++c)
        v(Field(kWeights0Names[c], "ordinary gray conversion, configuration element 3 = 0"), r.weights0[c]...);
    for (size_t c = 0; c < kChannels; ++c)
        v(Field(kWeights1Names[c], "ordinary gray conversion, configuration element 3 not 0"), r.weights1[c]...);
}

using CFPresetRaw = CFPresetFields<Raw>;
using CFRecord3Raw = CFRecord3Fields<Raw>;
using CFRecord4Raw = CFRecord4Fields<Raw>;

// One preset colour as the filter reads it.
struct CFPreset {
    int16_t hueFrom = 0;
    int32_t hueTo = 0;  // above 360 for a preset that wraps through 0
    double weightR = 0.0;
    double weightG = 0.0;
    double weightB = 0.0;
};

struct CFRecord3 : CFRecord3Fields<Decoded> {
    CFPreset presets[kPresets];
};

struct CFRecord4 : CFRecord4Fields<Decoded> {
    CFPreset presets[kPresets];
};

}  // namespace vrx
