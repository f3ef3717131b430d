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
// 32-bit integers and floats fill twice the vector lanes of doubles.
#pragma once

#include <cstdint>

#include "core/PixelLimits.h"
#include "filters/colorfilter/CFChannelBlock.h"
#include "filters/colorfilter/CFColourModel.h"
#include "toolkit/RowLoops.h"

namespace vrx {

struct ScreenLimits {
    int32_t lumaThousandths = 0;  // 1000 × minLuma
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
    limits.lumaThousandths = kLumaScale * minLuma;
    const double chroma = kDifferenceScale * minChroma;
    limits.chromaSquare = static_cast<float>(chroma * chroma * kChromaMargin);
    return limits;
}

// The integer sums of one pixel; the colour differences' sums (below 2^24)
// are exact in single precision.
VRX_PIXEL_LOOP int32_t LumaSum(int32_t r, int32_t g, int32_t b) {
    using namespace screen_detail;
    return kLumaR * r + kLumaG * g + kLumaB * b;
}
VRX_PIXEL_LOOP float BlueSum(int32_t r, int32_t g, int32_t b) {
    using namespace screen_detail;
    return static_cast<float>(kCbB * b - kCbG * g - kCbR * r);
}
VRX_PIXEL_LOOP float RedSum(int32_t r, int32_t g, int32_t b) {
    using namespace screen_detail;
    return static_cast<float>(kCrR * r - kCrG * g - kCrB * b);
}

// The luma byte of luminance sum s; tie is 1 where s ends in 500.
VRX_PIXEL_LOOP uint8_t LumaOfSum(int32_t s, uint8_t& tie) {
    using namespace screen_detail;
    const uint32_t halfUp = static_cast<uint32_t>(s + kLumaScale / 2);
    const uint32_t level = halfUp / kLumaScale;
    tie = static_cast<uint8_t>(halfUp == level * kLumaScale);
    return static_cast<uint8_t>(level);
}

// The channels of `count` (at most kChannelBlock) pixels as 32-bit integers.
struct IntegerChannels {
    int32_t channel[kColourChannels][kChannelBlock];

    VRX_PIXEL_LOOP IntegerChannels(const uint8_t* pixels, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t c = 0; c < kColourChannels; ++c) channel[c][i] = pixels[kColourChannels * i + c];
    }
    const int32_t* Red(ChannelOrder order) const { return channel[order.red]; }
    const int32_t* Green() const { return channel[kGreenByte]; }
    const int32_t* Blue(ChannelOrder order) const { return channel[order.blue]; }
};

// For every pixel of a block: luma[i] (exact unless tie[i] is 1: then its
// luminance lies on a half level and needs the exact expression) and
// mayPass[i] (1 when it may pass both limits and must be tested exactly).
VRX_PIXEL_LOOP void ScreenBlock(const uint8_t* pixels, uint32_t count, ChannelOrder order, ScreenLimits limits,
                                uint8_t* luma, uint8_t* mayPass, uint8_t* tie) {
    const IntegerChannels block(pixels, count);
    const int32_t* r = block.Red(order);
    const int32_t* g = block.Green();
    const int32_t* b = block.Blue(order);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t s = LumaSum(r[i], g[i], b[i]);
        const float cb = BlueSum(r[i], g[i], b[i]);
        const float cr = RedSum(r[i], g[i], b[i]);
        luma[i] = LumaOfSum(s, tie[i]);
        mayPass[i] = static_cast<uint8_t>((s >= limits.lumaThousandths) & (cr * cr + cb * cb > limits.chromaSquare));
    }
}

}  // namespace vrx
