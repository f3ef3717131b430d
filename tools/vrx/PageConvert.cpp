// Per-pixel depth conversions; the luma weights are in thousandths so that
// the conversion is exact integer arithmetic.
#include "PageConvert.h"

namespace vrxtool {

namespace {
// The weights add up to 1000, so gray input keeps its level: white gives (255 * 1000 + 500) / 1000
// = 255. The largest sum, 255500, fits easily in 32 bits.
constexpr uint32_t kLumaRed = 299, kLumaGreen = 587, kLumaBlue = 114, kLumaScale = 1000;
}  // namespace

// The input must be 24-bit, as the loop steps three bytes a pixel. Adding half the scale rounds to
// nearest: pure red gives (76245 + 500) / 1000 = 76.
Page ToGray(const Page& rgb) {
    Page gray = Page::Blank(rgb.width, rgb.height, 8);
    gray.dpi = rgb.dpi;
    for (uint32_t y = 0; y < rgb.height; ++y) {
        const uint8_t* in = rgb.Row(y);
        uint8_t* out = gray.Row(y);
        for (uint32_t x = 0; x < rgb.width; ++x, in += 3)
            out[x] = static_cast<uint8_t>((kLumaRed * in[0] + kLumaGreen * in[1] + kLumaBlue * in[2] + kLumaScale / 2) /
                                          kLumaScale);
    }
    return gray;
}

Page ToRgb(const Page& gray) {
    Page rgb = Page::Blank(gray.width, gray.height, 24);
    rgb.dpi = gray.dpi;
    for (uint32_t y = 0; y < gray.height; ++y) {
        const uint8_t* in = gray.Row(y);
        uint8_t* out = rgb.Row(y);
        for (uint32_t x = 0; x < gray.width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
    }
    return rgb;
}

Page BitsToGray(const Page& bits) {
    Page gray = Page::Blank(bits.width, bits.height, 8);
    gray.dpi = bits.dpi;
    // Pixel 10 is in byte 1, shifted right by 7 - 2 = 5.
    for (uint32_t y = 0; y < bits.height; ++y)
        for (uint32_t x = 0; x < bits.width; ++x)
            gray.Row(y)[x] = (bits.Row(y)[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    return gray;
}

}  // namespace vrxtool
