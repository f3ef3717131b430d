// Binarization with a local mean and variance test (see CFilterVarianceBin.h).
#include "toolkit/stats/CFilterVarianceBin.h"

#include <algorithm>
#include <cstddef>

#include "core/LittleEndian.h"
#include "core/PageView.h"
#include "platform/WorkBuffer.h"
#include "toolkit/RowLoops.h"
#include "toolkit/stats/CVarianceRowPass.h"

namespace vrx {

namespace {
constexpr uint32_t kBitsPerByte = 8;

// The decision of a pixel of value g: g itself, or pushed up or down, kept
// to 16 bits and compared as signed.
VRX_PIXEL_LOOP bool Reaches(uint32_t value, int16_t limit) {
    return static_cast<int16_t>(static_cast<uint16_t>(value)) >= limit;
}

// light[x] = 1 where the pixel, pushed away from its local mean when busy,
// reaches the threshold; the window sums are formed from the tables in the
// same pass.  `light` is a row buffer of its own; __restrict lets the loop
// vectorise.
VRX_PIXEL_LOOP void DecideByWindows(const WindowTables& t, const uint8_t* source, size_t from, size_t to,
                                    uint32_t busyLimit, uint16_t up, uint16_t down, int16_t limit,
                                    uint8_t* __restrict light) {
    const uint32_t side = t.varianceSide;
    const uint32_t windowPixels = side * side;
    const uint32_t meanSide = t.meanSide;
    const uint32_t meanPixels = meanSide * meanSide;
    const uint32_t *sumTop = t.sumTop, *sumBottom = t.sumBottom;
    const uint32_t *squareTop = t.squareTop, *squareBottom = t.squareBottom;
    const uint32_t *meanTop = t.meanTop, *meanBottom = t.meanBottom;
    for (size_t x = from; x < to; ++x) {
        const uint32_t g = source[x];
        const uint32_t s = sumBottom[x + side] - sumBottom[x] - sumTop[x + side] + sumTop[x];
        const uint32_t q = squareBottom[x + side] - squareBottom[x] - squareTop[x + side] + squareTop[x];
        const uint32_t mean = meanBottom[x + meanSide] - meanBottom[x] - meanTop[x + meanSide] + meanTop[x];
        const bool busy = q * windowPixels - s * s >= busyLimit;
        const bool aboveMean = g * meanPixels > mean;
        const uint32_t v = busy ? (aboveMean ? g + up : g - down) : g;
        light[x] = Reaches(v, limit) ? 1 : 0;
    }
}

// Where a pixel reaches the threshold alike as it is and pushed either way,
// its windows cannot change its decision.  The row goes in groups of
// kGroup pixels: a group whose pixels are all so decided is written from
// the pixel values alone, the others from their windows.
constexpr size_t kGroup = 32;

// Writes the pixels' own decisions; true when a push would change one.
VRX_PIXEL_LOOP bool DecideAsTheyAre(const uint8_t* source, size_t count, uint16_t up, uint16_t down, int16_t limit,
                                    uint8_t* __restrict light) {
    uint8_t open = 0;
    for (size_t x = 0; x < count; ++x) {
        const uint32_t g = source[x];
        const bool plain = Reaches(g, limit);
        light[x] = plain ? 1 : 0;
        open |= static_cast<uint8_t>(int{Reaches(g + up, limit) != plain} | int{Reaches(g - down, limit) != plain});
    }
    return open != 0;
}

VRX_PIXEL_LOOP void Decide(const WindowTables& t, const uint8_t* source, size_t pixels, uint32_t busyLimit,
                           uint16_t up, uint16_t down, int16_t limit, uint8_t* __restrict light) {
    size_t from = 0;
    for (; from + kGroup <= pixels; from += kGroup)  // a constant count, which vectorises without a tail
        if (DecideAsTheyAre(source + from, kGroup, up, down, limit, light + from))
            DecideByWindows(t, source, from, from + kGroup, busyLimit, up, down, limit, light);
    if (from < pixels && DecideAsTheyAre(source + from, pixels - from, up, down, limit, light + from))
        DecideByWindows(t, source, from, pixels, busyLimit, up, down, limit, light);
}

// Eight decisions of 0 / 1, the first in the lowest byte of the word, as
// one byte with the first in the most significant bit: the multiplier moves
// byte i's bit to bit 63 - i, every other product lands elsewhere, and no
// two products share a bit, so nothing carries.
constexpr uint64_t kGatherBits = 0x8040201008040201;
constexpr uint32_t kTopByteShift = 56;

inline uint8_t PackEight(const uint8_t* light) {
    return static_cast<uint8_t>((LoadLE64(light) * kGatherBits) >> kTopByteShift);
}

// Bits of `count` decisions (count < 8), the first in the most significant bit.
inline uint8_t PackByte(const uint8_t* light, uint32_t count) {
    uint32_t byte = 0;
    for (uint32_t k = 0; k < count; ++k) byte |= uint32_t{light[k]} << (kBitsPerByte - 1 - k);
    return static_cast<uint8_t>(byte);
}

// One row of decisions as 1-bit pixels; the bits after the last pixel are 0.
void PackRow(const uint8_t* light, uint32_t width, uint8_t* bits) {
    const uint32_t fullBytes = width / kBitsPerByte;
    for (uint32_t b = 0; b < fullBytes; ++b) bits[b] = PackEight(light + size_t{b} * kBitsPerByte);
    if (width % kBitsPerByte != 0)
        bits[fullBytes] = PackByte(light + size_t{fullBytes} * kBitsPerByte, width % kBitsPerByte);
}
}  // namespace

CFilterVarianceBin::CFilterVarianceBin(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                                       size_t destinationStride, uint32_t meanWindowRadius,
                                       uint32_t varianceWindowRadius, uint32_t busyVarianceLimit,
                                       uint32_t lightThreshold, uint16_t darkShift, uint16_t lightShift)
    : CFilterVarianceFlag(pageWidth, pageHeight, rowStride, meanWindowRadius, varianceWindowRadius,
                          busyVarianceLimit),
      dstStride(destinationStride),
      threshold(lightThreshold),
      blackShift(darkShift),
      whiteShift(lightShift) {}

CFilterVarianceBin::~CFilterVarianceBin() = default;

bool CFilterVarianceBin::Apply(const uint8_t* source, uint8_t* destination) const {
    return Binarize(source, destination);
}

bool CFilterVarianceBin::Binarize(const uint8_t* source, uint8_t* destination) const {
    CVarianceRowPass pass(*this, source);
    WorkBuffer<uint8_t> light;  // one row of 0 / 1 decisions
    if (!light.Allocate(width)) return false;
    const int16_t limit = static_cast<int16_t>(threshold);
    return pass.ForEachRow(RowSumsWanted::kNone, [&](uint32_t y) {
        RunPixelLoop<Decide>(pass.Tables(), RowAt(source, stride, y), width, pass.BusyLimit(), whiteShift, blackShift,
                             limit, light.get());
        PackRow(light.get(), width, RowAt(destination, dstStride, y));
    });
}

}  // namespace vrx
