// One 256-level histogram per region of a vector, found by the region's
// index, and the percentile level of a histogram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CountedHeap.h"

namespace vrx {

constexpr uint32_t kHistogramLevels = 256;

class RegionHistograms {
public:
    // Zeroed histograms for `regions` regions; throws std::bad_alloc.
    explicit RegionHistograms(size_t regions = 0) : counts_(regions * kHistogramLevels, 0) {}

    uint32_t* of(uint32_t index) { return counts_.data() + static_cast<size_t>(index) * kHistogramLevels; }
    const uint32_t* of(uint32_t index) const {
        return counts_.data() + static_cast<size_t>(index) * kHistogramLevels;
    }
    size_t regions() const { return counts_.size() / kHistogramLevels; }

private:
    CountedVector<uint32_t> counts_;
};

// The smallest level L of 0..254 at which h[0] + ... + h[L] exceeds
// trunc(n * ratio), 255 if none.  A negative ratio gives a negative target,
// so level 0 already exceeds it.
uint32_t PercentileLevel(const uint32_t* h, uint64_t n, double ratio);

}  // namespace vrx
