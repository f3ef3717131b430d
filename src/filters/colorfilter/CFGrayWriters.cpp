// Destination writers and the 1-bit threshold (see CFGrayWriters.h).
#include "filters/colorfilter/CFGrayWriters.h"

#include <cmath>
#include <cstring>

#include "core/PixelLimits.h"
#include "core/SafeConvert.h"
#include "filters/hdbin/LightBits.h"

namespace vrx {

// The level is limited first, so the power never gets a negative base, and the fraction is dropped
// rather than rounded. For a0 = 128, (128 / 255)^(5/9) is about 0.682, times 255 about 173.9,
// which gives 173.
uint8_t BinThreshold(int32_t a0) {
    constexpr double kExponent = 0.5555555555555556;  // 5/9
    constexpr double kTop = 255.0;
    constexpr uint32_t kLowByte = 0xFF;
    const int32_t level = ClampGray(a0);
    const int32_t t = TruncToInt32(std::pow(level / kTop, kExponent) * kTop);
    return static_cast<uint8_t>(static_cast<uint32_t>(t) & kLowByte);
}

void WriteGray8(const uint8_t* gray, uint32_t width, uint32_t height, uint8_t* dst, size_t dstRowBytes) {
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * dstRowBytes, gray + static_cast<size_t>(y) * width, width);
}

void WriteGray1(const uint8_t* gray, uint32_t width, uint32_t height, uint8_t threshold, uint8_t* dst,
                size_t dstRowBytes) {
    const size_t rowPixelBytes = static_cast<size_t>(PixelRowBytes(width, kBitsBinary));
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = dst + static_cast<size_t>(y) * dstRowBytes;
        std::memset(row, 0, rowPixelBytes);
        // The last pixel is passed by its index, so width must be at least 1: width - 1 is
        // unsigned and would wrap at 0.
        SetLightBitsFlat(row, gray + static_cast<size_t>(y) * width, 0, width - 1, threshold, width);
    }
}

}  // namespace vrx
