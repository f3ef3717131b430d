// Hue estimates of a block of pixels (see CFHueBlock.h).
//
// Built without trapping floating-point exceptions (CMakeLists.txt): the
// choices between doubles below are then made in vector lanes rather than
// by branches, which a possibly trapping comparison would otherwise force.
// No value changes: every operation still rounds as written, in the order
// written, and no exception flag is ever read.
#include "filters/colorfilter/CFHueBlock.h"

#include <cmath>

#include "toolkit/RowLoops.h"

namespace vrx {

namespace {

constexpr double kEighthTurnTangent = 0.41421356237309503;  // tan(22.5°)
constexpr double kEighthTurnRadians = 0.78539816339744831;  // 45°
constexpr double kQuarterTurnRadians = 1.5707963267948966;  // 90°
constexpr double kSmallestDivisor = 2.2250738585072014e-308;  // the smallest normal double

// Arc tangent of t in [-tan(22.5°), tan(22.5°)] by its Taylor series to
// t^21, in Horner's form (written out, so that the loop around it stays a
// single vector loop).
inline double SmallArcTangent(double t) {
    const double u = t * t;
    double sum = 1.0 / 21.0;
    sum = -1.0 / 19.0 + u * sum;
    sum = 1.0 / 17.0 + u * sum;
    sum = -1.0 / 15.0 + u * sum;
    sum = 1.0 / 13.0 + u * sum;
    sum = -1.0 / 11.0 + u * sum;
    sum = 1.0 / 9.0 + u * sum;
    sum = -1.0 / 7.0 + u * sum;
    sum = 1.0 / 5.0 + u * sum;
    sum = -1.0 / 3.0 + u * sum;
    return t * (1.0 + u * sum);
}

// The block in two loops, one over doubles alone and one forming the
// flags, each of which vectorises.
VRX_PIXEL_LOOP void HueBlock(const uint8_t* pixels, uint32_t count, ChannelOrder order, StrengthLimits limits,
                             HueLanes& lanes) {
    ChannelBlock block;
    SpreadChannels(pixels, count, block);
    const double* r = block.Red(order);
    const double* g = block.Green();
    const double* b = block.Blue(order);
    double square[kChannelBlock], doubt[kChannelBlock];
    for (uint32_t i = 0; i < count; ++i) {
        const double cb = BlueDifferenceOf(r[i], g[i], b[i]);
        const double cr = RedDifferenceOf(r[i], g[i], b[i]);
        square[i] = ChromaSquareOf(cb, cr);

        // The angle of (|Cr|, |Cb|) in [0, 90] degrees, from the tangent
        // t = low / high folded to [0, 45].  Above 22.5 degrees it is turned
        // by 45 (c = 1: tan(a - 45°) = (low - high) / (high + low)), below
        // it is kept (c = 0), so one division serves both; a neutral pixel
        // divides 0 by the smallest normal double, so every lane divides and
        // the loop needs no branch.
        const double across = std::fabs(cr), up = std::fabs(cb);
        const bool steep = up > across;
        const double high = steep ? up : across, low = steep ? across : up;
        const double c = low > kEighthTurnTangent * high ? 1.0 : 0.0;
        const double divisor = high + c * low;
        const double folded = (low - c * high) / (divisor > 0.0 ? divisor : kSmallestDivisor);
        const double flat = SmallArcTangent(folded) + c * kEighthTurnRadians;
        const double quadrant = (steep ? kQuarterTurnRadians - flat : flat) * kDegreesPerRadian;

        // Unfolded as the exact hue is: from +Cr towards +Cb, in [0, 360).
        const bool left = cr < 0.0, below = cb < 0.0;
        const double base = left ? kHalfTurn : (below ? kFullTurn : 0.0);
        const double h = left != below ? base - quadrant : base + quadrant;
        lanes.hue[i] = h;
        doubt[i] = std::fabs(h - static_cast<double>(static_cast<int32_t>(h + 0.5)));
    }
    for (uint32_t i = 0; i < count; ++i) {
        const bool neutral = (r[i] == g[i]) & (g[i] == b[i]);
        const bool strong = (LuminanceOf(r[i], g[i], b[i]) > limits.minLuma) & (square[i] > limits.chromaSquare) &
                            !neutral;
        const bool doubtful = doubt[i] < kHueDoubt;
        lanes.strong[i] = static_cast<uint8_t>(strong);
        lanes.flagged[i] = static_cast<uint8_t>(strong & doubtful);
    }
}

}  // namespace

void HueOfBlock(const uint8_t* pixels, uint32_t count, ChannelOrder order, const StrengthLimits& limits,
                HueLanes& lanes) {
    RunPixelLoop<HueBlock>(pixels, count, order, limits, lanes);
}

}  // namespace vrx
