// Binarization with a local mean and variance test.
//
// Busy pixels (see CFilterVarianceFlag) are pushed away from their local
// mean, by whiteShift up when above it and by blackShift down otherwise;
// every pixel is then compared with one global threshold (signed 16-bit).
// The output is a 1-bit page, most significant bit first, 1 = light; the last
// partial byte of a row has its bits after the last pixel cleared.
#pragma once

#include <cstdint>

#include "toolkit/stats/CFilterVarianceFlag.h"

namespace vrx {

class CFilterVarianceBin : public CFilterVarianceFlag {
public:
    CFilterVarianceBin(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                       size_t destinationStride, uint32_t meanWindowRadius,
                       uint32_t varianceWindowRadius, uint32_t busyVarianceLimit,
                       uint32_t lightThreshold, uint16_t darkShift, uint16_t lightShift);
    ~CFilterVarianceBin() override;

    // Slot 1: Binarize.
    bool Apply(const uint8_t* source, uint8_t* destination) const override;
    // source: `stride` bytes per row; destination: `dstStride` bytes per row.
    bool Binarize(const uint8_t* source, uint8_t* destination) const;

protected:
    size_t dstStride;
    uint32_t threshold;  // compared as a signed 16-bit value
    uint16_t blackShift;
    uint16_t whiteShift;
};

}  // namespace vrx
