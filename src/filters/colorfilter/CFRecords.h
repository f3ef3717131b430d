// The colour filter's two tuning records, decoded from records 3 and 4 of
// the caller's parameter set.  Both start with ten preset colours (a hue
// range and the channel weights that convert a pixel of that hue to gray)
// and the selection limits; record 3 then carries the cut level and the
// knee curve, record 4 the floor curve.  Both end with the two weight sets
// of the ordinary gray conversion.
#pragma once

#include <cstdint>

namespace vrx {

constexpr uint32_t kPresets = 10;
constexpr uint32_t kChannels = 3;

struct CFPreset {
    int16_t hueFrom = 0;
    // Above 360 for a preset that wraps through 0 (360 is added at decoding
    // when the stored end lies below the start); 32 bits hold it exactly.
    int32_t hueTo = 0;
    double weightR = 0.0;
    double weightG = 0.0;
    double weightB = 0.0;
};

struct CFRecord3 {
    CFPreset presets[kPresets];
    uint16_t minChroma = 0;     // a pixel is selected only above this chroma
    uint16_t minLuma = 0;       // ... and above this luminance
    uint16_t speckLimit = 0;    // isolated-pixel limit of speck removal
    double colorRatio = 0.0;    // least share of selected pixels for an automatic cut
    uint16_t fixedCut = 0;      // cut level when the share is smaller
    double kneeGamma = 0.0;     // exponent of the knee curve
    uint16_t kneeA = 0;         // divisor of the slope ratio
    uint16_t kneeB = 0;         // dividend of the slope ratio
    uint16_t kneeC = 0;         // horizontal shift
    uint16_t kneeSpare = 0;     // read, not used
    double weights0[kChannels] = {};  // ordinary conversion, configuration element 3 = 0
    double weights1[kChannels] = {};  // ordinary conversion, otherwise
};

struct CFRecord4 {
    CFPreset presets[kPresets];
    uint16_t minChroma = 0;
    uint16_t minLuma = 0;
    uint16_t speckLimit = 0;
    uint16_t knee = 0;          // knee position of the floor curve
    uint16_t floor = 0;         // output level of input 0
    double gamma1 = 0.0;        // exponent above the knee
    double gamma2 = 0.0;        // exponent below the knee
    double weights0[kChannels] = {};
    double weights1[kChannels] = {};
};

}  // namespace vrx
