// The counts of one group's pixels as its cores are swept, read out once
// into a GroupMeasure.
//
// Each pixel adds one count to a bin of its level, in the range of its
// code's kind (light, not light, or neither: cleared and unknown codes), and
// one to its class code.  The level histogram, the light histogram and every
// count of the measure follow from these once the group is done, so a
// pixel's work has no branch and two memory counts.  The code counts are
// kept in several copies taken in turn, since neighbouring pixels mostly
// share a code and one counter would make each count wait for the last.
#pragma once

#include <cstdint>

#include "core/PixelLimits.h"
#include "filters/aas/AasClassSets.h"
#include "filters/aas/GroupMeasure.h"
#include "filters/base/ClassMap.h"

namespace vrx {

namespace tally_detail {
enum BinRange : uint32_t { kBinsNotLight = 0, kBinsLight = 1, kBinsUncounted = 2, kBinRanges = 3 };
constexpr uint32_t kCodes = 1u << kNibbleBits;  // every value a class nibble can hold

// The bin range of every code.
struct RangeTable {
    uint8_t of[kCodes] = {};
    constexpr RangeTable() {
        for (uint32_t c = 0; c < kCodes; ++c) {
            const uint8_t code = static_cast<uint8_t>(c);
            of[c] = !IsKnownClass(code) || code == kClassCleared ? kBinsUncounted
                    : (SetsOf(code) & kSetLight) != 0           ? kBinsLight
                                                                : kBinsNotLight;
        }
    }
};
inline constexpr RangeTable kRangeOf{};
}  // namespace tally_detail

struct GroupTally {
    static constexpr uint32_t kCodes = tally_detail::kCodes;
    static constexpr uint32_t kBinsNotLight = tally_detail::kBinsNotLight;
    static constexpr uint32_t kBinsLight = tally_detail::kBinsLight;
    static constexpr uint32_t kBinRanges = tally_detail::kBinRanges;
    static constexpr uint32_t kCodeCopies = 4;

    uint32_t bins[kBinRanges * kGrayLevels] = {};
    uint32_t codes[kCodeCopies][kCodes] = {};

    // Counts the pixels of a row from `left` to `right`.
    void AddRow(const uint8_t* gray, const uint8_t* classes, uint32_t left, uint32_t right) {
        for (uint32_t x = left; x <= right; ++x) {
            const uint8_t code = ClassInRow(classes, x);
            ++codes[x % kCodeCopies][code];
            ++bins[tally_detail::kRangeOf.of[code] * kGrayLevels + gray[x]];
        }
    }

    // The measure of the counted pixels; false when one had a code above
    // the highest class.
    bool Into(GroupMeasure& m) const {
        uint32_t count[kCodes] = {};
        for (uint32_t c = 0; c < kCodes; ++c)
            for (uint32_t copy = 0; copy < kCodeCopies; ++copy) count[c] += codes[copy][c];
        for (uint32_t c = kClassLastCode + 1; c < kCodes; ++c)
            if (count[c] != 0) return false;
        m = GroupMeasure{};
        for (uint32_t level = 0; level < kGrayLevels; ++level) {
            m.light[level] = bins[kBinsLight * kGrayLevels + level];
            m.levels[level] = bins[kBinsNotLight * kGrayLevels + level] + m.light[level];
        }
        for (uint8_t c = kClassCleared + 1; c <= kClassLastCode; ++c) {
            const uint8_t sets = SetsOf(c);
            m.pixels += count[c];
            m.lightPixels += (sets & kSetLight) ? count[c] : 0u;
            m.highPixels += (sets & kSetHigh) ? count[c] : 0u;
            m.mediumPixels += (sets & kSetMedium) ? count[c] : 0u;
            m.flatPixels += (sets & kSetFlat) ? count[c] : 0u;
        }
        return true;
    }
};

}  // namespace vrx
