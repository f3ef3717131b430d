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
// a negative sum giving 0 and a result above 255 giving 255.  With a large
// chroma gain the green sum exceeds 32 bits; it is split into two parts that
// do not (see RebuildFactors).
#include <algorithm>
#include <cstring>

#include "toolkit/RowLoops.h"
#include "filters/ade/CVRX_ADE.h"

namespace vrx {

namespace {
constexpr uint32_t kBytesPerColourPixel = 3;
constexpr uint32_t kWeightShift = 10;  // weights and gains in 1/1024
constexpr int32_t kUnit = 1024;
constexpr uint32_t kGreenByte = 1;

// Byte positions of red and blue within a pixel: 0 and 2 in red, green,
// blue order, swapped in blue, green, red order.
template <bool kBlueFirst>
constexpr uint32_t kRedByte = kBlueFirst ? 2 : 0;
template <bool kBlueFirst>
constexpr uint32_t kBlueByte = kBlueFirst ? 0 : 2;

// Colour rows are worked on in chunks: the interleaved bytes are moved to
// (or from) one array per channel so that the arithmetic runs on contiguous
// values and vectorises.
constexpr size_t kChunk = 256;

int32_t Level(int32_t v) { return v < 0 ? 0 : v > kWhite ? kWhite : v; }

// floor(v / 2^kShift), independent of how >> treats negative values.
template <uint32_t kShift>
int32_t FloorShift(int32_t v) {
    constexpr int32_t kDivisor = int32_t{1} << kShift;
    return (v >= 0 ? v : v - (kDivisor - 1)) / kDivisor;
}

struct SplitWeights {
    uint32_t red, green, blue;
};

VRX_PIXEL_LOOP void SplitChunk(const uint8_t* __restrict red, const uint8_t* __restrict green,
                             const uint8_t* __restrict blue, size_t n, SplitWeights w, uint8_t* __restrict lumaRow,
                             int16_t* __restrict cbRow, int16_t* __restrict crRow) {
    for (size_t k = 0; k < n; ++k) {
        // The weights add up to 1024, so the luminance lies within 0..255.
        const uint32_t value = (red[k] * w.red + green[k] * w.green + blue[k] * w.blue) >> kWeightShift;
        lumaRow[k] = static_cast<uint8_t>(value);
        cbRow[k] = static_cast<int16_t>(static_cast<int32_t>(blue[k]) - static_cast<int32_t>(value));
        crRow[k] = static_cast<int16_t>(static_cast<int32_t>(red[k]) - static_cast<int32_t>(value));
    }
}

template <bool kBlueFirst>
void SplitRow(const uint8_t* __restrict in, uint32_t width, SplitWeights w, uint8_t* __restrict lumaRow,
              int16_t* __restrict cbRow, int16_t* __restrict crRow) {
    uint8_t red[kChunk], green[kChunk], blue[kChunk];
    for (size_t begin = 0; begin < width; begin += kChunk) {
        const size_t n = std::min<size_t>(kChunk, width - begin);
        const uint8_t* pixel = in + kBytesPerColourPixel * begin;
        for (size_t k = 0; k < n; ++k, pixel += kBytesPerColourPixel) {
            red[k] = pixel[kRedByte<kBlueFirst>];
            green[k] = pixel[kGreenByte];
            blue[k] = pixel[kBlueByte<kBlueFirst>];
        }
        RunPixelLoop<SplitChunk>(red, green, blue, n, w, lumaRow + begin, cbRow + begin, crRow + begin);
    }
}

// Since Y * 1024 and Y * 2^20 are whole multiples of the divisor,
//   (D * g + Y * 1024) >> 10 = Y + floor(D * g / 1024),
// and a sum below 0 before the shift is a level below 0 after it.  The green
// sum Y * 2^20 - E * g, E = Cr * coefR + Cb * coefB, can exceed 32 bits; with
// g = 1024 * gainHigh + gainLow (0 <= gainLow < 1024) it is
// 2^20 * Y + 1024 * A + B with A = -E * gainHigh and B = -E * gainLow, both
// within 32 bits, and floor(sum / 2^20) = Y + floor((A + floor(B / 1024)) / 1024).
struct RebuildFactors {
    int32_t gain;
    int32_t gainHigh;
    int32_t gainLow;
    int32_t coefR;
    int32_t coefB;
};

RebuildFactors FactorsFor(int16_t chromaGain, uint32_t coefR, uint32_t coefB) {
    const int32_t gain = static_cast<int32_t>(chromaGain) + kUnit;
    const int32_t high = FloorShift<kWeightShift>(gain);
    return {gain, high, gain - high * kUnit, static_cast<int32_t>(coefR), static_cast<int32_t>(coefB)};
}

VRX_PIXEL_LOOP void RebuildChunk(const uint8_t* __restrict lumaRow, const int16_t* __restrict cbRow,
                               const int16_t* __restrict crRow, size_t n, RebuildFactors f, uint8_t* __restrict red,
                               uint8_t* __restrict green, uint8_t* __restrict blue) {
    for (size_t k = 0; k < n; ++k) {
        const int32_t y = lumaRow[k];
        const int32_t cb = cbRow[k];
        const int32_t cr = crRow[k];
        red[k] = static_cast<uint8_t>(Level(y + FloorShift<kWeightShift>(cr * f.gain)));
        blue[k] = static_cast<uint8_t>(Level(y + FloorShift<kWeightShift>(cb * f.gain)));
        const int32_t e = cr * f.coefR + cb * f.coefB;
        const int32_t a = -e * f.gainHigh;
        const int32_t b = -e * f.gainLow;
        green[k] = static_cast<uint8_t>(Level(y + FloorShift<kWeightShift>(a + FloorShift<kWeightShift>(b))));
    }
}

template <bool kBlueFirst>
void RebuildRow(const uint8_t* __restrict lumaRow, const int16_t* __restrict cbRow, const int16_t* __restrict crRow,
                uint32_t width, RebuildFactors f, uint8_t* __restrict out) {
    uint8_t red[kChunk], green[kChunk], blue[kChunk];
    for (size_t begin = 0; begin < width; begin += kChunk) {
        const size_t n = std::min<size_t>(kChunk, width - begin);
        RunPixelLoop<RebuildChunk>(lumaRow + begin, cbRow + begin, crRow + begin, n, f, red, green, blue);
        uint8_t* pixel = out + kBytesPerColourPixel * begin;
        for (size_t k = 0; k < n; ++k, pixel += kBytesPerColourPixel) {
            pixel[kRedByte<kBlueFirst>] = red[k];
            pixel[kGreenByte] = green[k];
            pixel[kBlueByte<kBlueFirst>] = blue[k];
        }
    }
}
}  // namespace

Result CVRX_ADE::MakePlanes() {
    if (!luma.Allocate(PixelCount())) return kOutOfMemory;
    if (bitCount == kBitsGray) {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(luma.get() + static_cast<size_t>(y) * width, src + static_cast<size_t>(y) * srcRowBytes, width);
        return kOk;
    }
    if (!cbPlane.Allocate(PixelCount()) || !crPlane.Allocate(PixelCount())) return kOutOfMemory;
    const SplitWeights weights{colour.weightR, colour.weightG, colour.weightB};
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * srcRowBytes;
        const size_t base = static_cast<size_t>(y) * width;
        if (bgrOrder != 0)
            SplitRow<true>(in, width, weights, luma.get() + base, cbPlane.get() + base, crPlane.get() + base);
        else
            SplitRow<false>(in, width, weights, luma.get() + base, cbPlane.get() + base, crPlane.get() + base);
    }
    return kOk;
}

void CVRX_ADE::WriteDestination() {
    if (bitCount == kBitsGray) {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * dstRowBytes, luma.get() + static_cast<size_t>(y) * width, width);
        return;
    }
    const RebuildFactors f = FactorsFor(param.chromaGain, colour.coefR, colour.coefB);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = dst + static_cast<size_t>(y) * dstRowBytes;
        const size_t base = static_cast<size_t>(y) * width;
        if (bgrOrder != 0)
            RebuildRow<true>(luma.get() + base, cbPlane.get() + base, crPlane.get() + base, width, f, out);
        else
            RebuildRow<false>(luma.get() + base, cbPlane.get() + base, crPlane.get() + base, width, f, out);
    }
}

}  // namespace vrx
