// Plain walks over the 256 counters.
#include "filters/aas/LevelHistogram.h"

namespace vrx {

// Sums or scans a level histogram in one upward pass per function, without changing it or keeping
// state between calls.
uint64_t TotalCount(const LevelCounts& h) {
    uint64_t total = 0;
    for (uint32_t count : h) total += count;
    return total;
}

uint8_t TruncatedMean(const LevelCounts& h) {
    uint64_t total = 0;
    uint64_t weighted = 0;
    for (uint32_t level = 0; level < kGrayLevels; ++level) {
        total += h[level];
        // The cast keeps a high level times a large count from wrapping in 32 bits.
        weighted += static_cast<uint64_t>(level) * h[level];
    }
    if (total == 0 || weighted == 0) return 0;
    return static_cast<uint8_t>(weighted / total);
}

uint8_t ModeLevel(const LevelCounts& h) {
    uint32_t best = 0;
    for (uint32_t level = 1; level < kGrayLevels; ++level)
        if (h[level] > h[best]) best = level;
    return static_cast<uint8_t>(best);
}

uint8_t LevelReaching(const LevelCounts& h, uint64_t target) {
    uint64_t running = 0;
    for (uint32_t level = 0; level < kGrayLevels; ++level) {
        running += h[level];
        // Counts of 3, 0, 5 with a target of 4 return level 2; a target of 0 returns level 0 at
        // once.
        if (running >= target) return static_cast<uint8_t>(level);
    }
    return static_cast<uint8_t>(kWhite);
}

}  // namespace vrx
