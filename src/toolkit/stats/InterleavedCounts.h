// Histogram counting spread over interleaved counters.
//
// Pages are mostly runs of one level (paper), and counting each pixel into
// one histogram makes every increment wait for the previous one to the same
// counter.  Consecutive values are therefore counted into four separate
// histograms, which are added up at the end; the totals are the same.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrx {

template <size_t kBins>
class InterleavedCounts {
public:
    static constexpr size_t kWays = 4;

    // Counts bin(values[i]) for i < count; `bin` must give an index below kBins.
    template <typename T, typename Bin>
    void Add(const T* values, size_t count, Bin&& bin) {
        size_t i = 0;
        for (; i + kWays <= count; i += kWays)
            for (size_t k = 0; k < kWays; ++k) ++parts_[k][bin(values[i + k])];
        for (; i < count; ++i) ++parts_[0][bin(values[i])];
    }

    // Counts levels as they are.
    void Add(const uint8_t* levels, size_t count) {
        Add(levels, count, [](uint8_t level) { return level; });
    }

    // Adds the totals of bins 0 .. bins - 1 into `histogram`.
    void AddTo(uint32_t* histogram, size_t bins) const {
        for (size_t b = 0; b < bins && b < kBins; ++b)
            for (size_t k = 0; k < kWays; ++k) histogram[b] += parts_[k][b];
    }

private:
    uint32_t parts_[kWays][kBins] = {};
};

}  // namespace vrx
