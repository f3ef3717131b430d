// The colour filter's colour model, in double precision.
//
// A pixel's luminance and colour differences are formed from its channels
// with fixed coefficients, each expression evaluated in the order written
// (the results are defined to the bit).  A pixel whose three channels are
// equal is neutral: its differences are exactly 0, so that its hue and
// chroma are 0 too (the coefficients of the blue difference do not cancel
// exactly in doubles, and the leftover would make gray pixels coloured).
// The hue is the angle of (Cr, Cb) in degrees, counted from the positive Cr
// axis towards the positive Cb axis, in [0, 360); the four axes are given
// their exact angles.  The inverse model rebuilds the channels from a new
// luminance and the pixel's own differences.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/PixelLimits.h"
#include "core/SafeConvert.h"

namespace vrx {

// Where red and blue lie in a 24-bit pixel; green is always the middle byte.
struct ChannelOrder {
    uint32_t red = 0;
    uint32_t blue = 2;

    static ChannelOrder FromByteOrder(uint32_t byteOrder) {
        return byteOrder == 0 ? ChannelOrder{0, 2} : ChannelOrder{2, 0};
    }
};
constexpr uint32_t kGreenByte = 1;

struct Rgb {
    double r, g, b;
};

inline Rgb ReadRgb(const uint8_t* pixel, ChannelOrder order) {
    return Rgb{static_cast<double>(pixel[order.red]), static_cast<double>(pixel[kGreenByte]),
               static_cast<double>(pixel[order.blue])};
}

inline bool IsNeutral(const uint8_t* pixel) { return pixel[0] == pixel[1] && pixel[1] == pixel[2]; }

// The model's expressions on plain channel values, so that the vectorised
// blocks (CFChannelBlock.h) evaluate the very same operations.
inline double LuminanceOf(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }
inline double BlueDifferenceOf(double r, double g, double b) { return 0.5 * b - (0.3313 * g + 0.1687 * r); }
inline double RedDifferenceOf(double r, double g, double b) { return 0.5 * r - 0.4187 * g - 0.0813 * b; }
inline double ChromaSquareOf(double cb, double cr) { return cr * cr + cb * cb; }

inline double Luminance(const Rgb& c) { return LuminanceOf(c.r, c.g, c.b); }

struct ColourDifference {
    double cb = 0.0;
    double cr = 0.0;
};

inline ColourDifference Difference(const uint8_t* pixel, const Rgb& c) {
    if (IsNeutral(pixel)) return ColourDifference{};
    return ColourDifference{BlueDifferenceOf(c.r, c.g, c.b), RedDifferenceOf(c.r, c.g, c.b)};
}

inline double Chroma(const ColourDifference& d) { return std::sqrt(ChromaSquareOf(d.cb, d.cr)); }

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kQuarterTurn = 90.0;
constexpr double kHalfTurn = 180.0;
constexpr double kThreeQuarterTurn = 270.0;
constexpr double kFullTurn = 360.0;

inline double Hue(const ColourDifference& d) {
    if (d.cr == 0.0) {
        if (d.cb > 0.0) return kQuarterTurn;
        if (d.cb < 0.0) return kThreeQuarterTurn;
        return 0.0;
    }
    if (d.cb == 0.0) return d.cr > 0.0 ? 0.0 : kHalfTurn;
    const double angle = std::atan(d.cb / d.cr) * kDegreesPerRadian;
    if (d.cr < 0.0) return angle + kHalfTurn;
    return d.cb < 0.0 ? angle + kFullTurn : angle;
}

// True when hue h lies in [from, to], directly or as h + 360 (a range that
// wraps through 0 is held with its end above 360).  Every comparison is
// made (no short cuts), so that a loop of these tests vectorises.
template <typename Real>
inline bool HueInRangeOf(Real h, Real from, Real to) {
    const Real raised = h + static_cast<Real>(kFullTurn);
    return ((from <= h) & (h <= to)) | ((from <= raised) & (raised <= to));
}
inline bool HueInRange(double h, double from, double to) { return HueInRangeOf(h, from, to); }
// In single precision h + 360 is rounded: good for hues that lie farther
// from every whole degree than that rounding (half of 2^-14 degrees).
inline bool HueInRange(float h, float from, float to) { return HueInRangeOf(h, from, to); }

inline uint8_t LumaByte(double y) { return static_cast<uint8_t>(ClampGray(TruncToInt32(y + 0.5))); }

// A channel value of the inverse model, rounded and limited to a gray level.
inline uint8_t ChannelByte(double v) { return static_cast<uint8_t>(ClampGray(TruncToInt32(v + 0.5))); }

// Rewrites `pixel` with luminance y and its own colour differences.
inline void Retone(uint8_t* pixel, ChannelOrder order, double y) {
    const ColourDifference d = Difference(pixel, ReadRgb(pixel, order));
    const uint8_t red = ChannelByte(y + 1.402 * d.cr);
    const uint8_t green = ChannelByte(y - 0.344 * d.cb - 0.714 * d.cr);
    const uint8_t blue = ChannelByte(y + 1.773 * d.cb);
    pixel[order.red] = red;
    pixel[kGreenByte] = green;
    pixel[order.blue] = blue;
}

// A weighted gray value, rounded and limited to a gray level.
inline uint8_t WeightedGray(const Rgb& c, double wr, double wg, double wb) {
    return static_cast<uint8_t>(ClampGray(TruncToInt32(c.r * wr + c.g * wg + c.b * wb + 0.5)));
}

inline void SetGray(uint8_t* pixel, uint8_t v) { pixel[0] = pixel[1] = pixel[2] = v; }

}  // namespace vrx
