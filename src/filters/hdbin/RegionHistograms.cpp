// Region histograms kept by their span of levels, and the percentile level
// of a histogram.
#include "filters/hdbin/RegionHistograms.h"

#include <algorithm>
#include <cstring>

namespace vrx {

namespace {
constexpr double kInt64Limit = 9.2e18;  // well inside the int64 range

// Casting a double outside the int64 range is undefined, so such values saturate and NaN, the one
// value unequal to itself, becomes 0.
int64_t TruncToInt64(double v) {
    if (!(v == v)) return 0;
    if (v >= kInt64Limit) return INT64_MAX;
    if (v <= -kInt64Limit) return INT64_MIN;
    return static_cast<int64_t>(v);
}
}  // namespace

uint64_t HistogramSpan::Sum(uint32_t from, uint32_t to) const {
    // Clamping to the span keeps level - first from wrapping; ranges that miss the span give lo >=
    // hi and a sum of 0.
    const uint32_t lo = std::max(from, first), hi = std::min(to, end());
    uint64_t sum = 0;
    for (uint32_t level = lo; level < hi; ++level) sum += Count(level - first);
    return sum;
}

uint8_t* RegionHistograms::Room(size_t bytes, size_t alignment) {
    size_t at = (usedInBlock_ + alignment - 1) / alignment * alignment;
    // The min keeps the unsigned subtraction from wrapping. A span needs at most 256 * 4 = 1024
    // bytes, so a new block has room for it even at the first size.
    if (blocks_.empty() || blockBytes_ - std::min(at, blockBytes_) < bytes) {
        const size_t size = blockBytes_ == 0 ? kFirstBlockBytes : std::min(2 * blockBytes_, kLargestBlockBytes);
        blocks_.reserve(blocks_.size() + 1);  // a failure here leaves the store as it was
        blocks_.push_back(CountedArray<uint8_t>(size));
        blockBytes_ = size;
        at = 0;
    }
    usedInBlock_ = at + bytes;
    return blocks_.back().get() + at;
}

namespace {
// The caller picks a Count wide enough for the largest count, so the narrowing loses nothing.
template <typename Count>
void Pack(uint8_t* bytes, const uint32_t* counts, uint32_t levels) {
    for (uint32_t k = 0; k < levels; ++k) {
        const Count c = static_cast<Count>(counts[k]);
        std::memcpy(bytes + static_cast<size_t>(k) * sizeof c, &c, sizeof c);
    }
}
}  // namespace

void RegionHistograms::Keep(uint32_t index, uint32_t* scratch) {
    uint32_t first = 0, end = kHistogramLevels;
    while (first < end && scratch[first] == 0) ++first;
    while (end > first && scratch[end - 1] == 0) --end;
    const uint32_t levels = end - first;
    const uint32_t largest = levels != 0 ? *std::max_element(scratch + first, scratch + end) : 0;
    // A largest count of 255 takes one byte, 256 two, 65536 four.
    const uint32_t width = largest <= UINT8_MAX ? 1 : largest <= UINT16_MAX ? 2 : 4;
    uint8_t* bytes = levels != 0 ? Room(static_cast<size_t>(levels) * width, width) : nullptr;
    if (bytes != nullptr) {
        if (width == 1)
            Pack<uint8_t>(bytes, scratch + first, levels);
        else if (width == 2)
            Pack<uint16_t>(bytes, scratch + first, levels);
        else
            Pack<uint32_t>(bytes, scratch + first, levels);
        // Levels outside the span are already zero, so clearing the span clears the whole scratch.
        std::memset(scratch + first, 0, levels * sizeof(uint32_t));
    }
    // The slot's misfit centre is left as it was.
    Slot& slot = slots_[index];
    slot.bytes = bytes;
    // An all-zero scratch leaves first at 256, stored as 0; with levels 0 no count is read.
    slot.first = static_cast<uint8_t>(first);
    slot.width = static_cast<uint8_t>(width);
    slot.levels = static_cast<uint16_t>(levels);
}

void RegionHistograms::AddTo(uint32_t index, uint32_t* sums) const {
    const HistogramSpan h = of(index);
    for (uint32_t k = 0; k < h.levels; ++k) sums[h.first + k] += h.Count(k);
}

uint32_t PercentileLevel(const uint32_t* h, uint64_t n, double ratio) {
    const int64_t target = TruncToInt64(static_cast<double>(n) * ratio);
    int64_t sum = 0;
    for (uint32_t level = 0; level + 1 < kHistogramLevels; ++level) {
        sum += h[level];
        // The comparison is strict: with counts 3, 2, 4, 1, n = 10 and ratio 0.5, the target is 5
        // and the sums 3, 5, 9 give level 2.
        if (sum > target) return level;
    }
    return kHistogramLevels - 1;
}

}  // namespace vrx
