// Planes of the ADE filter: splitting the source page and writing the
// destination page.
//
// An 8-bit page is its own luminance plane.  A 24-bit page becomes
//   luma = (R * weightR + G * weightG + B * weightB) >> 10,
//   Cb = B - luma, Cr = R - luma,
// with green always the middle byte and red first unless the byte order is
// blue, green, red.  On output, with g = chromaGain + 1024,
//   R = (Cr * g + Y * 1024) >> 10,
//   G = (Y * 2^20 - (Cr * coefR + Cb * coefB) * g) >> 20,
//   B = (Cb * g + Y * 1024) >> 10,
// a negative sum giving 0 and a result above 255 giving 255.  The green sum
// is formed in 64 bits: with a large chroma gain it exceeds 32 bits.
#include <algorithm>
#include <cstring>

#include "filters/ade/CVRX_ADE.h"

namespace vrx {

namespace {
constexpr uint32_t kBytesPerColourPixel = 3;
constexpr uint32_t kWeightShift = 10;   // weights and gains in 1/1024
constexpr int64_t kUnit = 1024;
constexpr uint32_t kGreenShift = 20;    // green is rebuilt in 1/2^20
constexpr int64_t kGreenUnit = int64_t{1} << kGreenShift;
constexpr int64_t kMaxLevel = 255;

// Byte positions of red and blue within a pixel.
struct ChannelOrder {
    uint32_t red;
    uint32_t blue;
};
constexpr uint32_t kGreenByte = 1;

ChannelOrder OrderOf(uint32_t bgrOrder) { return bgrOrder != 0 ? ChannelOrder{2, 0} : ChannelOrder{0, 2}; }

uint8_t LimitShifted(int64_t sum, uint32_t shift) {
    if (sum < 0) return 0;
    return static_cast<uint8_t>(std::min<int64_t>(sum >> shift, kMaxLevel));
}
}  // namespace

Result CVRX_ADE::MakePlanes() {
    if (!luma.Allocate(PixelCount())) return kOutOfMemory;
    if (bitCount == kGrayBits) {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(luma.get() + static_cast<size_t>(y) * width, src + static_cast<size_t>(y) * srcRowBytes, width);
        return kOk;
    }
    if (!cbPlane.Allocate(PixelCount()) || !crPlane.Allocate(PixelCount())) return kOutOfMemory;
    const ChannelOrder order = OrderOf(bgrOrder);
    const uint32_t wR = colour.weightR;
    const uint32_t wG = colour.weightG;
    const uint32_t wB = colour.weightB;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * srcRowBytes;
        const size_t base = static_cast<size_t>(y) * width;
        uint8_t* lumaRow = luma.get() + base;
        int16_t* cbRow = cbPlane.get() + base;
        int16_t* crRow = crPlane.get() + base;
        for (uint32_t x = 0; x < width; ++x, in += kBytesPerColourPixel) {
            const uint32_t red = in[order.red];
            const uint32_t green = in[kGreenByte];
            const uint32_t blue = in[order.blue];
            // The weights add up to 1024, so the sum stays below 2^18 and the
            // luminance within 0..255.
            const uint32_t value = (red * wR + green * wG + blue * wB) >> kWeightShift;
            lumaRow[x] = static_cast<uint8_t>(value);
            cbRow[x] = static_cast<int16_t>(static_cast<int32_t>(blue) - static_cast<int32_t>(value));
            crRow[x] = static_cast<int16_t>(static_cast<int32_t>(red) - static_cast<int32_t>(value));
        }
    }
    return kOk;
}

void CVRX_ADE::WriteDestination() {
    if (bitCount == kGrayBits) {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * dstRowBytes, luma.get() + static_cast<size_t>(y) * width, width);
        return;
    }
    const ChannelOrder order = OrderOf(bgrOrder);
    const int64_t gain = static_cast<int64_t>(param.chromaGain) + kUnit;
    const int64_t coefR = colour.coefR;
    const int64_t coefB = colour.coefB;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = dst + static_cast<size_t>(y) * dstRowBytes;
        const size_t base = static_cast<size_t>(y) * width;
        const uint8_t* lumaRow = luma.get() + base;
        const int16_t* cbRow = cbPlane.get() + base;
        const int16_t* crRow = crPlane.get() + base;
        for (uint32_t x = 0; x < width; ++x, out += kBytesPerColourPixel) {
            const int64_t yv = lumaRow[x];
            const int64_t cb = cbRow[x];
            const int64_t cr = crRow[x];
            out[order.red] = LimitShifted(cr * gain + yv * kUnit, kWeightShift);
            out[kGreenByte] = LimitShifted(yv * kGreenUnit - (cr * coefR + cb * coefB) * gain, kGreenShift);
            out[order.blue] = LimitShifted(cb * gain + yv * kUnit, kWeightShift);
        }
    }
}

}  // namespace vrx
