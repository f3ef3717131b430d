// The gray levels of an edge region's light-side pixels, counted run by run.
//
// A small region counts each pixel's flag bit 0 (the light side) at its
// level in one histogram.  In a large region every pixel is counted without
// a branch, a light-side pixel at level + 256 and a dark-side one at its
// level, where nothing reads it, and consecutive pixels go to four separate
// tables in turn, so that a run of equal levels does not wait on one
// counter; the light halves are added up when the region is done.  The
// totals are those of counting only the light-side pixels into one
// histogram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vrx {

class EdgeSideCounts {
public:
    static constexpr uint32_t kLevels = 256;
    static constexpr uint8_t kLightSideBit = 1;
    // Regions of at least this many pixels count into the four tables.
    static constexpr uint32_t kSpreadFrom = 4096;

    // Counts pixels left..right of one row (gray levels and their flags) of
    // a region of `pixels` pixels.
    void AddRun(const uint8_t* gray, const uint8_t* flags, uint32_t left, uint32_t right, uint32_t pixels) {
        if (pixels < kSpreadFrom) {
            for (uint32_t x = left; x <= right; ++x) {
                const uint32_t lightSide = flags[x] & kLightSideBit;
                light_[gray[x]] += lightSide;
                samples_ += lightSide;
            }
            return;
        }
        spread_ = true;
        uint32_t x = left;
        for (; x + kWays <= right + 1; x += kWays)
            for (uint32_t k = 0; k < kWays; ++k) ++ways_[k][Slot(gray[x + k], flags[x + k])];
        for (; x <= right; ++x) ++ways_[0][Slot(gray[x], flags[x])];
    }

    // The region's light-side histogram (256 counts) and their total; the
    // caller sets the histogram back to all zeros (RegionHistograms::Keep
    // does) before the next region is counted.
    uint32_t* TakeLight(uint32_t& samples) {
        if (spread_) {
            for (uint32_t level = 0; level < kLevels; ++level) {
                uint32_t count = 0;
                for (uint32_t k = 0; k < kWays; ++k) count += ways_[k][kLevels + level];
                light_[level] += count;
                samples_ += count;
            }
            for (uint32_t k = 0; k < kWays; ++k) std::memset(&ways_[k][kLevels], 0, kLevels * sizeof(uint32_t));
            spread_ = false;
        }
        samples = samples_;
        samples_ = 0;
        return light_;
    }

private:
    static constexpr uint32_t kWays = 4;

    static uint32_t Slot(uint8_t level, uint8_t flag) {
        return static_cast<uint32_t>(flag & kLightSideBit) * kLevels + level;
    }

    uint32_t light_[kLevels] = {};
    uint32_t samples_ = 0;
    // Dark-side counts (the lower halves) wrap freely: nothing reads them.
    uint32_t ways_[kWays][2 * kLevels] = {};
    bool spread_ = false;  // the tables hold counts
};

}  // namespace vrx
