// One 256-level histogram per region of a vector, found by the region's
// index, and the percentile level of a histogram.
//
// A region's gray levels usually fill a narrow band (paper, a stroke), so
// each histogram is kept as the span of levels from its lowest to its
// highest counted level; levels outside the span count 0.  A stage counts a
// region into a dense 256-level scratch histogram and keeps it here, which
// copies the span and clears it from the scratch for the next region.
// Spans are packed into large blocks, never split between two, each count
// in as few bytes as the span's largest count needs, so a page of many small
// regions takes little more than a byte for each level it really counts.
//
// After the flat thresholds are set, a flat region's histogram stands for
// its misfit table around its threshold t (see MisfitCentre): entry i counts
// the region's pixels from level i up to t - 1 for i < t, from t + 1 up to i
// for i > t, and 0 at t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/CountedHeap.h"

namespace vrx {

constexpr uint32_t kHistogramLevels = 256;

// A kept histogram: Count(k) is the count of level first + k for k <
// levels; every other level counts 0.  Counts are stored in as many bytes
// (1, 2 or 4) as the largest of them needs.
struct HistogramSpan {
    const uint8_t* bytes = nullptr;
    uint32_t first = 0;
    uint32_t levels = 0;
    uint32_t width = 1;  // bytes a count

    uint32_t end() const { return first + levels; }
    uint32_t Count(uint32_t k) const {
        const uint8_t* at = bytes + static_cast<size_t>(k) * width;
        if (width == 1) return *at;
        if (width == 2) {
            uint16_t count;
            std::memcpy(&count, at, sizeof count);
            return count;
        }
        uint32_t count;
        std::memcpy(&count, at, sizeof count);
        return count;
    }
    // The sum of the counts of levels from..to - 1, in 64 bits.
    uint64_t Sum(uint32_t from, uint32_t to) const;
};

class RegionHistograms {
public:
    // Empty histograms for `regions` regions; throws std::bad_alloc.
    explicit RegionHistograms(size_t regions = 0) : slots_(regions) {}

    // Keeps the dense histogram `scratch` (256 counts) as that of region
    // `index` and sets the scratch back to all zeros.  Throws std::bad_alloc
    // (the scratch is then left as it was).
    void Keep(uint32_t index, uint32_t* scratch);
    // Region `index` back to an empty histogram (its bytes stay in their
    // block until the store goes).
    void Drop(uint32_t index) { slots_[index] = Slot{}; }
    HistogramSpan of(uint32_t index) const {
        const Slot& s = slots_[index];
        return HistogramSpan{s.bytes, s.first, s.levels, s.width};
    }
    // Adds region `index`'s histogram into the 256 sums.
    void AddTo(uint32_t index, uint32_t* sums) const;

    // The level around which region `index`'s histogram counts as its
    // misfit table; a level outside 0..255 leaves the table the histogram
    // itself.  Before it is set, kNoMisfitCentre.
    static constexpr uint32_t kNoMisfitCentre = 0xFFFFFFFF;
    void SetMisfitCentre(uint32_t index, uint32_t level) { slots_[index].centre = level; }
    uint32_t MisfitCentre(uint32_t index) const { return slots_[index].centre; }

    size_t regions() const { return slots_.size(); }

private:
    // Blocks double from the first size up to the largest, so small pages
    // stay small and large ones take few allocations.
    static constexpr size_t kFirstBlockBytes = size_t{1} << 12;
    static constexpr size_t kLargestBlockBytes = size_t{1} << 18;

    struct Slot {
        const uint8_t* bytes = nullptr;
        uint8_t first = 0;
        uint8_t width = 1;
        uint16_t levels = 0;  // up to 256
        uint32_t centre = kNoMisfitCentre;
    };
    uint8_t* Room(size_t bytes, size_t alignment);

    CountedVector<Slot> slots_;
    CountedVector<CountedArray<uint8_t>> blocks_;
    size_t blockBytes_ = 0;  // bytes of the newest block
    size_t usedInBlock_ = 0;
};

// The smallest level L of 0..254 at which h[0] + ... + h[L] exceeds
// trunc(n * ratio), 255 if none.  A negative ratio gives a negative target,
// so level 0 already exceeds it.
uint32_t PercentileLevel(const uint32_t* h, uint64_t n, double ratio);

}  // namespace vrx
