// Binarization with a local mean and variance test (see CFilterVarianceBin.h).
#include "toolkit/stats/CFilterVarianceBin.h"

#include <cstddef>

#include "toolkit/stats/CVarianceRowPass.h"

namespace vrx {

namespace {
constexpr uint32_t kBitsPerByte = 8;
constexpr uint8_t kLeftmostBit = 0x80;
}  // namespace

CFilterVarianceBin::CFilterVarianceBin(uint32_t pageWidth, uint32_t pageHeight, uint32_t rowStride,
                                       uint32_t destinationStride, uint32_t meanWindowRadius,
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
    const int16_t limit = static_cast<int16_t>(threshold);
    return pass.ForEachRow(true, [&](uint32_t y) {
        const uint8_t* sourceRow = source + static_cast<size_t>(y) * stride;
        uint8_t* bits = destination + static_cast<size_t>(y) * dstStride;
        const uint32_t* variances = pass.Variances();
        const uint32_t* meanSums = pass.MeanSums();
        uint8_t byte = 0;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t g = sourceRow[x];
            uint16_t v = static_cast<uint16_t>(g);
            if (variances[x] >= pass.BusyLimit())
                v = g * pass.MeanPixels() > meanSums[x] ? static_cast<uint16_t>(g + whiteShift)
                                                        : static_cast<uint16_t>(g - blackShift);
            if (static_cast<int16_t>(v) >= limit) byte |= static_cast<uint8_t>(kLeftmostBit >> (x % kBitsPerByte));
            if (x % kBitsPerByte == kBitsPerByte - 1) {
                bits[x / kBitsPerByte] = byte;
                byte = 0;
            }
        }
        if (width % kBitsPerByte != 0) bits[width / kBitsPerByte] = byte;
    });
}

}  // namespace vrx
