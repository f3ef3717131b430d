// A cheap first look at every pixel of a page before classification.
//
// The colour model's coefficients are whole thousandths (luminance) and ten
// thousandths (colour differences), so integer sums give the model exactly
// but for the rounding of the double expressions:
//   S  = 299 r + 587 g + 114 b              (1000 × Y)
//   CB = 5000 b − 3313 g − 1687 r           (10000 × Cb)
//   CR = 5000 r − 4187 g − 813 b            (10000 × Cr)
// The luma byte is (S + 500) ÷ 1000 except where S ends in 500: there the
// luminance lies on a half level and the rounding of the double expression
// decides, so such a pixel is flagged for the exact expression.  The screen
// passes every pixel whose luminance and chroma can exceed the limits: the
// luminance test on S ≥ 1000 × minLuma, the chroma test on CB² + CR² in
// single precision against (10000 × minChroma)² lowered by a margin far
// above the rounding of both forms; CB and CR are both 0 only for neutral
// pixels, whose chroma is 0.  A pixel that passes is then tested exactly;
// a pixel that fails cannot pass the exact tests.  The tests prove both
// claims over all 2^24 colours.
//
// The integer sums are formed in single precision, exactly (every term is
// a whole number below 2^24); floats fill twice the vector lanes of doubles.
#pragma once

#include <cstdint>

#include "core/PixelLimits.h"
#include "filters/colorfilter/CFChannelBlock.h"
#include "filters/colorfilter/CFColourModel.h"
#include "toolkit/RowLoops.h"

namespace vrx {

struct ScreenLimits {
    float lumaThousandths = 0.0f;  // 1000 × minLuma (exact below 2^24, above every sum beyond)
    float chromaSquare = 0.0f;    // a little below (10000 × minChroma)², 0 for minChroma 0

    static ScreenLimits Of(uint16_t minChroma, uint16_t minLuma);
};

namespace screen_detail {
constexpr int32_t kLumaR = 299, kLumaG = 587, kLumaB = 114, kLumaScale = 1000;
constexpr int32_t kCbB = 5000, kCbG = 3313, kCbR = 1687;
constexpr int32_t kCrR = 5000, kCrG = 4187, kCrB = 813;
constexpr double kDifferenceScale = 10000.0;
// The chroma square's limit is lowered by 2^-16 of itself: single precision
// rounds the square by less than 2^-22 of it.
constexpr double kChromaMargin = 1.0 - 1.0 / 65536.0;
}  // namespace screen_detail

inline ScreenLimits ScreenLimits::Of(uint16_t minChroma, uint16_t minLuma) {
    using namespace screen_detail;
    ScreenLimits limits;
    limits.lumaThousandths = static_cast<float>(kLumaScale * minLuma);
    const double chroma = kDifferenceScale * minChroma;
    limits.chromaSquare = static_cast<float>(chroma * chroma * kChromaMargin);
    return limits;
}

// The integer sums of one pixel, formed in single precision: every product
// and partial sum is a whole number below 2^24, so each is exact, and
// float lanes take the place of 32-bit integer multiplications.
VRX_PIXEL_LOOP float LumaSum(float r, float g, float b) {
    using namespace screen_detail;
    return static_cast<float>(kLumaR) * r + static_cast<float>(kLumaG) * g + static_cast<float>(kLumaB) * b;
}
VRX_PIXEL_LOOP float BlueSum(float r, float g, float b) {
    using namespace screen_detail;
    return static_cast<float>(kCbB) * b - static_cast<float>(kCbG) * g - static_cast<float>(kCbR) * r;
}
VRX_PIXEL_LOOP float RedSum(float r, float g, float b) {
    using namespace screen_detail;
    return static_cast<float>(kCrR) * r - static_cast<float>(kCrG) * g - static_cast<float>(kCrB) * b;
}

// The luma byte of luminance sum s; tie is 1 where s ends in 500.  The
// quotient (s + 500) / 1000 is formed with the rounded reciprocal, which
// misses it by less than 2^-15; a quotient that is not whole lies a
// thousandth or more from every whole number, so adding half a thousandth
// before truncation gives the whole part in both cases.
VRX_PIXEL_LOOP uint8_t LumaOfSum(float s, uint8_t& tie) {
    using namespace screen_detail;
    constexpr float kHalf = static_cast<float>(kLumaScale / 2);
    constexpr float kScale = static_cast<float>(kLumaScale);
    constexpr float kReciprocal = 1.0f / kScale;
    constexpr float kHalfStep = 0.5f / kScale;
    const float halfUp = s + kHalf;
    const int32_t level = static_cast<int32_t>(halfUp * kReciprocal + kHalfStep);
    tie = static_cast<uint8_t>(static_cast<float>(level) * kScale == halfUp);
    return static_cast<uint8_t>(level);
}

// The channels of `count` (at most kChannelBlock) pixels as floats.
struct FloatChannels {
    float channel[kColourChannels][kChannelBlock];

    VRX_PIXEL_LOOP FloatChannels(const uint8_t* pixels, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t c = 0; c < kColourChannels; ++c)
                channel[c][i] = static_cast<float>(pixels[kColourChannels * i + c]);
    }
    const float* Red(ChannelOrder order) const { return channel[order.red]; }
    const float* Green() const { return channel[kGreenByte]; }
    const float* Blue(ChannelOrder order) const { return channel[order.blue]; }
};

// For every pixel of a block: luma[i] (exact unless tie[i] is 1: then its
// luminance lies on a half level and needs the exact expression) and
// mayPass[i] (1 when it may pass both limits and must be tested exactly).
VRX_PIXEL_LOOP void ScreenBlock(const uint8_t* pixels, uint32_t count, ChannelOrder order, ScreenLimits limits,
                                uint8_t* luma, uint8_t* mayPass, uint8_t* tie) {
    const FloatChannels block(pixels, count);
    const float* r = block.Red(order);
    const float* g = block.Green();
    const float* b = block.Blue(order);
    for (uint32_t i = 0; i < count; ++i) {
        const float s = LumaSum(r[i], g[i], b[i]);
        const float cb = BlueSum(r[i], g[i], b[i]);
        const float cr = RedSum(r[i], g[i], b[i]);
        luma[i] = LumaOfSum(s, tie[i]);
        mayPass[i] = static_cast<uint8_t>((s >= limits.lumaThousandths) & (cr * cr + cb * cb > limits.chromaSquare));
    }
}

}  // namespace vrx
