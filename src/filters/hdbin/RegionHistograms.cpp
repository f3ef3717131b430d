// Region histograms kept by their span of levels, and the percentile level
// of a histogram.
#include "filters/hdbin/RegionHistograms.h"

#include <algorithm>
#include <cstring>

namespace vrx {

namespace {
constexpr double kInt64Limit = 9.2e18;  // well inside the int64 range

int64_t TruncToInt64(double v) {
    if (!(v == v)) return 0;
    if (v >= kInt64Limit) return INT64_MAX;
    if (v <= -kInt64Limit) return INT64_MIN;
    return static_cast<int64_t>(v);
}
}  // namespace

uint64_t HistogramSpan::Sum(uint32_t from, uint32_t to) const {
    const uint32_t lo = std::max(from, first), hi = std::min(to, end());
    uint64_t sum = 0;
    for (uint32_t level = lo; level < hi; ++level) sum += counts[level - first];
    return sum;
}

uint32_t* RegionHistograms::Room(uint32_t levels) {
    if (blockCounts_ - usedInBlock_ < levels) {
        const size_t counts = blockCounts_ == 0 ? kFirstBlockCounts : std::min(2 * blockCounts_, kLargestBlockCounts);
        blocks_.reserve(blocks_.size() + 1);  // a failure here leaves the store as it was
        blocks_.push_back(CountedArray<uint32_t>(counts));
        blockCounts_ = counts;
        usedInBlock_ = 0;
    }
    uint32_t* room = blocks_.back().get() + usedInBlock_;
    usedInBlock_ += levels;
    return room;
}

void RegionHistograms::Keep(uint32_t index, uint32_t* scratch) {
    uint32_t first = 0, end = kHistogramLevels;
    while (first < end && scratch[first] == 0) ++first;
    while (end > first && scratch[end - 1] == 0) --end;
    const uint32_t levels = end - first;
    uint32_t* counts = levels != 0 ? Room(levels) : nullptr;
    if (counts != nullptr) {
        std::memcpy(counts, scratch + first, levels * sizeof(uint32_t));
        std::memset(scratch + first, 0, levels * sizeof(uint32_t));
    }
    Slot& slot = slots_[index];
    slot.counts = counts;
    slot.first = static_cast<uint16_t>(first);
    slot.levels = static_cast<uint16_t>(levels);
}

void RegionHistograms::AddTo(uint32_t index, uint32_t* sums) const {
    const HistogramSpan h = of(index);
    for (uint32_t k = 0; k < h.levels; ++k) sums[h.first + k] += h.counts[k];
}

uint32_t PercentileLevel(const uint32_t* h, uint64_t n, double ratio) {
    const int64_t target = TruncToInt64(static_cast<double>(n) * ratio);
    int64_t sum = 0;
    for (uint32_t level = 0; level + 1 < kHistogramLevels; ++level) {
        sum += h[level];
        if (sum > target) return level;
    }
    return kHistogramLevels - 1;
}

}  // namespace vrx
