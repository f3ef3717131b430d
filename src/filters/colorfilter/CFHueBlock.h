// The strength tests and the hue of a block of pixels, in vector
// instructions of single precision (eight lanes of AVX2, twice those of
// doubles).
//
// The colour model's coefficients are whole thousandths and ten
// thousandths, so the integer sums of CFScreen.h (exact in single
// precision) give 1000 × Y and 10000 × (Cb, Cr) exactly.
// A pixel is strong when its luminance exceeds minLuma and its chroma
// exceeds minChroma, both in the model's double expressions.  The block
// decides both tests without doubles wherever the integers leave no doubt:
// a luminance sum other than 1000 × minLuma lies a thousandth or more from
// the limit, far beyond the rounding of the double expression; a chroma
// square (single precision) outside a narrow band around (10000 ×
// minChroma)² lies on the same side as the double square.  For minChroma 0
// the band is empty: only neutral pixels have a square of 0.
//
// The hue is only ever compared with whole degrees (range and preset
// bounds, also raised by 360).  The block estimates it in single precision
// without the arc tangent of the library: the angle of (|Cr|, |Cb|) folded
// to [0, 45] degrees and, above 22.5 degrees, turned by 45 degrees, so that
// the Taylor series of the arc tangent to t^15 on |t| <= tan(22.5°) misses
// it by less than 2e-8 radians.  An estimate that lies farther than
// kHueDoubt from every whole degree sits on the same side of every bound as
// the exact hue, and so does the estimate raised by 360 in single precision
// (the tests prove that estimate and exact hue differ by less than half of
// kHueDoubt over all 2^24 colours).  The axes' exact hues are whole degrees,
// so their pixels always lie close.
//
// A pixel whose strength is in doubt, or that is strong with its estimate
// close to a whole degree, is flagged: its strength and hue are then formed
// one by one from the double expressions (ExactStrength, Hue).
#pragma once

#include <cmath>
#include <cstdint>

#include "filters/colorfilter/CFChannelBlock.h"
#include "filters/colorfilter/CFColourModel.h"

namespace vrx {

// Distance from a whole degree below which an estimate is not trusted.
constexpr float kHueDoubt = 2.0e-4f;

// The double expressions' limits, for the flagged pixels.
struct StrengthLimits {
    double minLuma = 0.0;
    double chromaSquare = 0.0;  // the largest square whose root is minChroma

    static StrengthLimits Of(uint16_t minChroma, uint16_t minLuma) {
        StrengthLimits limits;
        limits.minLuma = minLuma;
        const double chroma = minChroma;
        double bound = chroma * chroma;  // its root is exactly minChroma
        for (double next = std::nextafter(bound, HUGE_VAL); std::sqrt(next) <= chroma;
             next = std::nextafter(bound, HUGE_VAL))
            bound = next;
        limits.chromaSquare = bound;
        return limits;
    }
};

// The exact strength test of one pixel (the root of the chroma square is
// never taken; see StrengthLimits).
inline bool ExactStrength(const uint8_t* pixel, ChannelOrder order, const StrengthLimits& limits) {
    const Rgb c = ReadRgb(pixel, order);
    const ColourDifference d = Difference(pixel, c);
    return Luminance(c) > limits.minLuma && ChromaSquareOf(d.cb, d.cr) > limits.chromaSquare;
}

// The block's integer and single-precision limits.
struct BlockLimits {
    float lumaThousandths = 0.0f;  // 1000 × minLuma (exact below 2^24, above every sum beyond)
    float chromaBelow = 0.0f;     // a square at most this fails the chroma test
    float chromaAbove = 0.0f;     // a square above this passes it

    static BlockLimits Of(uint16_t minChroma, uint16_t minLuma);
};

// The lanes of a block: strong[i] is 1 when pixel i passes both limits
// without doubt; flagged[i] is 1 when its strength or its hue must be
// formed exactly (strong[i] is then 0); hue[i] is the estimate; tie[i] is
// 1 when the luma byte needs the exact expression (as in CFScreen.h).
struct HueLanes {
    uint8_t strong[kChannelBlock];
    uint8_t flagged[kChannelBlock];
    uint8_t tie[kChannelBlock];
    float hue[kChannelBlock];
};

// The lanes of `count` (at most kChannelBlock) pixels and their luma bytes
// (those of CFScreen.h), at the processor's level.
void HueOfBlock(const uint8_t* pixels, uint32_t count, ChannelOrder order, const BlockLimits& limits,
                HueLanes& lanes, uint8_t* luma);

}  // namespace vrx
