// The gray levels of an edge region's light-side pixels, counted run by run.
//
// Every pixel is counted, without a branch: a light-side pixel (flag bit 0
// set) at level + 256, a dark-side one at its level, where nothing reads
// it.  Consecutive pixels go to four separate tables in turn, so that a run
// of equal levels does not wait on one counter; the light halves are added
// up when the region is done.  The totals are those of counting only the
// light-side pixels into one histogram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vrx {

class EdgeSideCounts {
public:
    static constexpr uint32_t kLevels = 256;
    static constexpr uint8_t kLightSideBit = 1;

    // Counts pixels left..right of one row (gray levels and their flags).
    void AddRun(const uint8_t* gray, const uint8_t* flags, uint32_t left, uint32_t right) {
        uint32_t x = left;
        for (; x + kWays <= right + 1; x += kWays)
            for (uint32_t k = 0; k < kWays; ++k) ++ways_[k][Slot(gray[x + k], flags[x + k])];
        for (; x <= right; ++x) ++ways_[0][Slot(gray[x], flags[x])];
    }

    // Adds the light-side counts into histogram[0..255], clears them for the
    // next region and gives their total.
    uint32_t TakeLight(uint32_t* histogram) {
        uint32_t total = 0;
        for (uint32_t level = 0; level < kLevels; ++level) {
            uint32_t count = 0;
            for (uint32_t k = 0; k < kWays; ++k) count += ways_[k][kLevels + level];
            histogram[level] += count;
            total += count;
        }
        for (uint32_t k = 0; k < kWays; ++k) std::memset(&ways_[k][kLevels], 0, kLevels * sizeof(uint32_t));
        return total;
    }

private:
    static constexpr uint32_t kWays = 4;

    static uint32_t Slot(uint8_t level, uint8_t flag) {
        return static_cast<uint32_t>(flag & kLightSideBit) * kLevels + level;
    }

    // Dark-side counts (the lower halves) wrap freely: nothing reads them.
    uint32_t ways_[kWays][2 * kLevels] = {};
};

}  // namespace vrx
