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
// a negative sum giving 0 and a result above 255 giving 255.  Both
// directions read per-page tables of the products (see RebuildTables); with
// a large chroma gain the green sum exceeds 32 bits and is formed in 64.
#include <algorithm>
#include <cstring>

#include "filters/ade/CVRX_ADE.h"

namespace vrx {

namespace {
constexpr uint32_t kBytesPerColourPixel = 3;
constexpr uint32_t kWeightShift = 10;  // weights and gains in 1/1024
constexpr int32_t kUnit = 1024;
constexpr uint32_t kGreenShift = 20;  // green is rebuilt in 1/2^20
constexpr uint32_t kLevels = 256;
constexpr int32_t kMaxLevel = 255;
constexpr uint32_t kGreenByte = 1;

// Byte positions of red and blue within a pixel: 0 and 2 in red, green,
// blue order, swapped in blue, green, red order.
template <bool kBlueFirst>
constexpr uint32_t kRedByte = kBlueFirst ? 2 : 0;
template <bool kBlueFirst>
constexpr uint32_t kBlueByte = kBlueFirst ? 0 : 2;

uint8_t Level(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > kMaxLevel ? kMaxLevel : v); }

// floor(v / 2^shift), independent of how >> treats negative values.
int64_t FloorShift(int64_t v, uint32_t shift) {
    const int64_t divisor = int64_t{1} << shift;
    return (v >= 0 ? v : v - (divisor - 1)) / divisor;
}

// Per-level products of the luminance weights, so that a pixel costs three
// table reads: (R * wR + G * wG + B * wB) exactly.
struct WeightTables {
    uint32_t red[kLevels], green[kLevels], blue[kLevels];

    WeightTables(uint32_t wR, uint32_t wG, uint32_t wB) {
        for (uint32_t v = 0; v < kLevels; ++v) {
            red[v] = v * wR;
            green[v] = v * wG;
            blue[v] = v * wB;
        }
    }
};

template <bool kBlueFirst>
void SplitRow(const uint8_t* __restrict in, uint32_t width, const WeightTables& t, uint8_t* __restrict lumaRow,
              int16_t* __restrict cbRow, int16_t* __restrict crRow) {
    for (size_t x = 0; x < width; ++x, in += kBytesPerColourPixel) {
        const uint32_t red = in[kRedByte<kBlueFirst>];
        const uint32_t green = in[kGreenByte];
        const uint32_t blue = in[kBlueByte<kBlueFirst>];
        // The weights add up to 1024, so the luminance lies within 0..255.
        const uint32_t value = (t.red[red] + t.green[green] + t.blue[blue]) >> kWeightShift;
        lumaRow[x] = static_cast<uint8_t>(value);
        cbRow[x] = static_cast<int16_t>(static_cast<int32_t>(blue) - static_cast<int32_t>(value));
        crRow[x] = static_cast<int16_t>(static_cast<int32_t>(red) - static_cast<int32_t>(value));
    }
}

// The rebuild as tables over the colour differences, which always lie
// within -255 .. 255 (a level minus a level, later limited to the mode's
// bounds).  Since Y * 1024 and Y * 2^20 are whole multiples of the divisor,
//   (D * g + Y * 1024) >> 10 = Y + floor(D * g / 1024) and
//   (Y * 2^20 - (Cr * coefR + Cb * coefB) * g) >> 20
//       = Y + floor((-Cr * coefR * g - Cb * coefB * g) / 2^20),
// and a sum below 0 before the shift is a level below 0 after it.  The green
// products exceed 32 bits for large gains and are kept in 64.
struct RebuildTables {
    static constexpr int32_t kOffset = kMaxLevel;  // index of a difference of 0
    static constexpr size_t kSize = 2 * kMaxLevel + 1;
    int32_t chroma[kSize];    // floor(D * g / 1024)
    int64_t greenCr[kSize];   // -Cr * coefR * g
    int64_t greenCb[kSize];   // -Cb * coefB * g

    RebuildTables(int16_t chromaGain, uint32_t coefR, uint32_t coefB) {
        const int64_t gain = static_cast<int64_t>(chromaGain) + kUnit;
        for (int32_t d = -kMaxLevel; d <= kMaxLevel; ++d) {
            chroma[d + kOffset] = static_cast<int32_t>(FloorShift(d * gain, kWeightShift));
            greenCr[d + kOffset] = -d * static_cast<int64_t>(coefR) * gain;
            greenCb[d + kOffset] = -d * static_cast<int64_t>(coefB) * gain;
        }
    }
};

template <bool kBlueFirst>
void RebuildRow(const uint8_t* __restrict lumaRow, const int16_t* __restrict cbRow, const int16_t* __restrict crRow,
                uint32_t width, const RebuildTables& t, uint8_t* __restrict out) {
    for (size_t x = 0; x < width; ++x, out += kBytesPerColourPixel) {
        const int32_t y = lumaRow[x];
        const size_t cb = static_cast<size_t>(cbRow[x] + RebuildTables::kOffset);
        const size_t cr = static_cast<size_t>(crRow[x] + RebuildTables::kOffset);
        out[kRedByte<kBlueFirst>] = Level(y + t.chroma[cr]);
        out[kGreenByte] = Level(y + FloorShift(t.greenCr[cr] + t.greenCb[cb], kGreenShift));
        out[kBlueByte<kBlueFirst>] = Level(y + t.chroma[cb]);
    }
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
    const WeightTables weights(colour.weightR, colour.weightG, colour.weightB);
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
    if (bitCount == kGrayBits) {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * dstRowBytes, luma.get() + static_cast<size_t>(y) * width, width);
        return;
    }
    const RebuildTables tables(param.chromaGain, colour.coefR, colour.coefB);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = dst + static_cast<size_t>(y) * dstRowBytes;
        const size_t base = static_cast<size_t>(y) * width;
        if (bgrOrder != 0)
            RebuildRow<true>(luma.get() + base, cbPlane.get() + base, crPlane.get() + base, width, tables, out);
        else
            RebuildRow<false>(luma.get() + base, cbPlane.get() + base, crPlane.get() + base, width, tables, out);
    }
}

}  // namespace vrx
