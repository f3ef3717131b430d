// Strength tests and hue estimates of a block of pixels (see CFHueBlock.h).
//
// Built without trapping floating-point exceptions (CMakeLists.txt): the
// choices between floats below are then made in vector lanes rather than
// by branches, which a possibly trapping comparison would otherwise force.
// No value changes: every operation still rounds as written, in the order
// written, and no exception flag is ever read.
#include "filters/colorfilter/CFHueBlock.h"

#include <cmath>

#include "filters/colorfilter/CFScreen.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {

constexpr float kEighthTurnTangent = 0.41421356f;  // tan(22.5°)
constexpr float kEighthTurnRadians = 0.78539816f;  // 45°
constexpr float kQuarterTurnRadians = 1.5707964f;  // 90°
constexpr float kDegreesPerRadianF = static_cast<float>(kDegreesPerRadian);
constexpr float kHalfTurnF = static_cast<float>(kHalfTurn);
constexpr float kFullTurnF = static_cast<float>(kFullTurn);
constexpr float kSmallestDivisor = 1.17549435e-38f;  // the smallest normal float
// The chroma band around the limit's square: 2^-16 of it on either side,
// far above the rounding of the single-precision square (2^-23 of it) and
// of the double one.
constexpr double kChromaBand = 1.0 / 65536.0;

// Arc tangent of t in [-tan(22.5°), tan(22.5°)] by its Taylor series to
// t^15, in Horner's form (written out, so that the loop around it stays a
// single vector loop).
inline float SmallArcTangent(float t) {
    const float u = t * t;
    float sum = 1.0f / 15.0f;
    sum = 1.0f / 13.0f - u * sum;
    sum = 1.0f / 11.0f - u * sum;
    sum = 1.0f / 9.0f - u * sum;
    sum = 1.0f / 7.0f - u * sum;
    sum = 1.0f / 5.0f - u * sum;
    sum = 1.0f / 3.0f - u * sum;
    return t * (1.0f - u * sum);
}

VRX_PIXEL_LOOP void HueBlock(const uint8_t* pixels, uint32_t count, ChannelOrder order, BlockLimits limits,
                             HueLanes& lanes, uint8_t* luma) {
    const FloatChannels block(pixels, count);
    const float* r = block.Red(order);
    const float* g = block.Green();
    const float* b = block.Blue(order);
    for (uint32_t i = 0; i < count; ++i) {
        const float s = LumaSum(r[i], g[i], b[i]);
        const float cb = BlueSum(r[i], g[i], b[i]);
        const float cr = RedSum(r[i], g[i], b[i]);
        luma[i] = LumaOfSum(s, lanes.tie[i]);
        const float square = cr * cr + cb * cb;
        const bool lumaFails = s < limits.lumaThousandths;
        const bool lumaPasses = s > limits.lumaThousandths;
        const bool chromaFails = square <= limits.chromaBelow;
        const bool chromaPasses = square > limits.chromaAbove;
        const bool strong = lumaPasses & chromaPasses;
        const bool unsure = !(lumaFails | chromaFails | strong);

        // The angle of (|Cr|, |Cb|) in [0, 90] degrees, from the tangent
        // t = low / high folded to [0, 45].  Above 22.5 degrees it is turned
        // by 45 (c = 1: tan(a - 45°) = (low - high) / (high + low)), below
        // it is kept (c = 0), so one division serves both; a neutral pixel
        // divides 0 by the smallest normal float, so every lane divides and
        // the loop needs no branch.
        const float across = std::fabs(cr), up = std::fabs(cb);
        const bool steep = up > across;
        const float high = steep ? up : across, low = steep ? across : up;
        const float c = low > kEighthTurnTangent * high ? 1.0f : 0.0f;
        const float divisor = high + c * low;
        const float folded = (low - c * high) / (divisor > 0.0f ? divisor : kSmallestDivisor);
        const float flat = SmallArcTangent(folded) + c * kEighthTurnRadians;
        const float quadrant = (steep ? kQuarterTurnRadians - flat : flat) * kDegreesPerRadianF;

        // Unfolded as the exact hue is: from +Cr towards +Cb, in [0, 360].
        const bool left = cr < 0.0f, below = cb < 0.0f;
        const float base = left ? kHalfTurnF : (below ? kFullTurnF : 0.0f);
        const float h = left != below ? base - quadrant : base + quadrant;
        const float doubt = std::fabs(h - static_cast<float>(static_cast<int32_t>(h + 0.5f)));
        const bool flagged = unsure | (strong & (doubt < kHueDoubt));
        lanes.hue[i] = h;
        lanes.strong[i] = static_cast<uint8_t>(strong & !flagged);
        lanes.flagged[i] = static_cast<uint8_t>(flagged);
    }
}

}  // namespace

BlockLimits BlockLimits::Of(uint16_t minChroma, uint16_t minLuma) {
    using namespace screen_detail;
    BlockLimits limits;
    limits.lumaThousandths = static_cast<float>(kLumaScale * minLuma);
    const double chroma = kDifferenceScale * minChroma;
    const double square = chroma * chroma;
    limits.chromaBelow = static_cast<float>(square * (1.0 - kChromaBand));
    limits.chromaAbove = static_cast<float>(square * (1.0 + kChromaBand));
    return limits;
}

void HueOfBlock(const uint8_t* pixels, uint32_t count, ChannelOrder order, const BlockLimits& limits,
                HueLanes& lanes, uint8_t* luma) {
    RunPixelLoop<HueBlock>(pixels, count, order, limits, lanes, luma);
}

}  // namespace vrx
