// Percentile targets are the floor of the share times the count, in double
// precision; the candidate's 16-bit sums wrap as 16-bit values before they
// are limited.
#include "filters/aas/PageThresholdRules.h"

#include <algorithm>
#include <cmath>

#include "core/PixelLimits.h"

namespace vrx {

namespace {
constexpr double kDarkShare = 0.005;
constexpr double kBackgroundTop = 0.995;
constexpr int16_t kSpreadMin = 10;
constexpr int16_t kSpreadMax = 25;
constexpr int32_t kLightWeight = 7;
constexpr int32_t kWeightSum = 8;

uint64_t FloorShare(double share, uint64_t count) {
    return static_cast<uint64_t>(std::floor(share * static_cast<double>(count)));
}
}  // namespace

uint8_t DarkPointOf(const LevelCounts& rectangle, uint64_t area) {
    return LevelReaching(rectangle, FloorShare(kDarkShare, area));
}

uint8_t BackgroundCandidate(const LevelCounts& background, uint16_t backgroundOffset) {
    const int16_t mode = ModeLevel(background);
    const int16_t top = LevelReaching(background, FloorShare(kBackgroundTop, TotalCount(background)));
    const int16_t spread = std::clamp(static_cast<int16_t>(top - mode), kSpreadMin, kSpreadMax);
    const int16_t candidate = static_cast<int16_t>(static_cast<int16_t>(mode - backgroundOffset) - spread);
    return static_cast<uint8_t>(ClampGray(candidate));
}

uint8_t DarkBackgroundThreshold(uint8_t backgroundMean, uint8_t lightMean) {
    return static_cast<uint8_t>((kLightWeight * lightMean + backgroundMean) / kWeightSum);
}

}  // namespace vrx
