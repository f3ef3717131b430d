// The strength tests and the hue of a block of pixels, in vector
// instructions.
//
// A pixel is strong when its luminance exceeds minLuma and its chroma
// exceeds minChroma; both are the colour model's double expressions, so the
// tests are exact.  The chroma test needs no square root: the root is
// correctly rounded and never decreasing, so "root of s > minChroma" holds
// exactly when s exceeds the largest double whose root is still minChroma.
//
// The hue is only ever compared with whole degrees (range and preset bounds,
// also raised by 360).  The block estimates it without the arc tangent of
// the library: the angle of (|Cr|, |Cb|) folded to [0, 45] degrees and, above
// 22.5 degrees, turned by 45 degrees, so that the Taylor series of the arc
// tangent to t^21 on |t| <= tan(22.5°) misses it by less than 1e-10 radians.
// An estimate that lies farther than kHueDoubt from every whole degree sits
// on the same side of every bound as the exact hue (the tests prove that
// estimate and exact hue differ by less than half of kHueDoubt over all 2^24
// colours); a pixel whose estimate lies closer is flagged, and its exact hue
// is formed one by one.  The axes' exact hues are whole degrees, so their
// pixels are always flagged.
#pragma once

#include <cmath>
#include <cstdint>

#include "filters/colorfilter/CFChannelBlock.h"
#include "filters/colorfilter/CFColourModel.h"

namespace vrx {


// Distance from a whole degree below which an estimate is not trusted.
constexpr double kHueDoubt = 1.0e-6;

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

// The lanes of a block: strong[i] is 1 when pixel i passes both limits;
// flagged[i] is 1 when it is strong but its hue estimate must not be
// trusted; hue[i] is the estimate.
struct HueLanes {
    uint8_t strong[kChannelBlock];
    uint8_t flagged[kChannelBlock];
    double hue[kChannelBlock];
};

// The lanes of `count` (at most kChannelBlock) pixels, at the processor's level.
void HueOfBlock(const uint8_t* pixels, uint32_t count, ChannelOrder order, const StrengthLimits& limits,
                HueLanes& lanes);

}  // namespace vrx
