// Binarization with a local mean and variance test (see CFilterVarianceBin.h).
#include "toolkit/stats/CFilterVarianceBin.h"

#include <cstddef>

#include "core/PageView.h"
#include "platform/WorkBuffer.h"
#include "toolkit/RowLoops.h"
#include "toolkit/stats/CVarianceRowPass.h"

namespace vrx {

namespace {
constexpr uint32_t kBitsPerByte = 8;

// The pixels of one row and their window sums.
struct RowInputs {
    const uint8_t* source;
    const uint32_t* variances;
    const uint32_t* meanSums;
};

// light[x] = 1 where the pixel, pushed away from its local mean when busy,
// reaches the threshold.  `light` is a row buffer of its own; __restrict lets
// the loop vectorise.
VRX_PIXEL_LOOP void Decide(const RowInputs& row, size_t pixels, uint32_t busyLimit, uint32_t meanPixels, uint16_t up,
            uint16_t down, int16_t limit, uint8_t* __restrict light) {
    for (size_t x = 0; x < pixels; ++x) {
        const uint32_t g = row.source[x];
        const bool busy = row.variances[x] >= busyLimit;
        const bool aboveMean = g * meanPixels > row.meanSums[x];
        const auto shifted = static_cast<uint16_t>(aboveMean ? g + up : g - down);  // kept to 16 bits
        const uint16_t v = busy ? shifted : static_cast<uint16_t>(g);
        light[x] = static_cast<int16_t>(v) >= limit ? 1 : 0;
    }
}

// Bits of `count` decisions (count <= 8), the first in the most significant bit.
inline uint8_t PackByte(const uint8_t* light, uint32_t count) {
    uint32_t byte = 0;
    for (uint32_t k = 0; k < count; ++k) byte |= uint32_t{light[k]} << (kBitsPerByte - 1 - k);
    return static_cast<uint8_t>(byte);
}

// One row of decisions as 1-bit pixels; the bits after the last pixel are 0.
void PackRow(const uint8_t* light, uint32_t width, uint8_t* bits) {
    const uint32_t fullBytes = width / kBitsPerByte;
    for (uint32_t b = 0; b < fullBytes; ++b) bits[b] = PackByte(light + size_t{b} * kBitsPerByte, kBitsPerByte);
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
    return pass.ForEachRow(true, [&](uint32_t y) {
        const RowInputs row{RowAt(source, stride, y), pass.Variances(), pass.MeanSums()};
        RunPixelLoop<Decide>(row, width, pass.BusyLimit(), pass.MeanPixels(), whiteShift, blackShift, limit, light.get());
        PackRow(light.get(), width, RowAt(destination, dstStride, y));
    });
}

}  // namespace vrx
