// The counts of one group's pixels as its cores are swept, read out once
// into a GroupMeasure.
//
// Each pixel adds one count to the bin of its level in the range of its
// code's kind (not light, light, or uncounted: cleared and unknown codes),
// the only count in memory.  Whether it is high-variance, medium, flat or of
// an unknown code is added up in a register, the four counts in 16-bit
// fields of one word taken from a table of the codes, and moved to the
// tally before any field can overflow.  The level histogram, the light
// histogram and the pixel counts follow from the bins once the group is
// done.  A row's class bytes are read once for their two pixels, whose set
// words and bins are looked up together.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/PixelLimits.h"
#include "filters/aas/AasClassSets.h"
#include "filters/aas/GroupMeasure.h"
#include "filters/base/ClassMap.h"

namespace vrx {

namespace tally_detail {
enum BinRange : uint32_t { kBinsNotLight = 0, kBinsLight = 1, kBinsUncounted = 2, kBinRanges = 3 };
constexpr uint32_t kCodes = 1u << kNibbleBits;  // every value a class nibble can hold

// The four set counts in fields of a word.
enum SetField : uint32_t { kFieldHigh = 0, kFieldMedium = 1, kFieldFlat = 2, kFieldUnknown = 3, kFields = 4 };
constexpr uint32_t kFieldBits = 16;
constexpr uint64_t kFieldMask = (uint64_t{1} << kFieldBits) - 1;
constexpr uint32_t kMostBeforeMove = static_cast<uint32_t>(kFieldMask);  // pixels a field holds

// For every code: the first bin of its range, and its set counts as a word.
struct CodeTable {
    uint16_t firstBin[kCodes] = {};
    uint64_t fields[kCodes] = {};
    constexpr CodeTable() {
        for (uint32_t c = 0; c < kCodes; ++c) {
            const uint8_t code = static_cast<uint8_t>(c);
            const bool known = IsKnownClass(code);
            const uint8_t sets = known ? SetsOf(code) : 0;
            const uint32_t range = !known || code == kClassCleared ? kBinsUncounted
                                   : (sets & kSetLight) != 0      ? kBinsLight
                                                                  : kBinsNotLight;
            firstBin[c] = static_cast<uint16_t>(range * kGrayLevels);
            const auto field = [](bool in, SetField f) { return in ? uint64_t{1} << (f * kFieldBits) : 0; };
            fields[c] = field((sets & kSetHigh) != 0, kFieldHigh) | field((sets & kSetMedium) != 0, kFieldMedium) |
                        field((sets & kSetFlat) != 0, kFieldFlat) | field(!known, kFieldUnknown);
        }
    }
};
inline constexpr CodeTable kCodeTable{};

// For every class byte, the same for its two codes at once: the sum of
// their set words, and the first bins of the high nibble's code (low half)
// and of the low nibble's (high half).
struct PairTable {
    uint64_t fields[kCodes * kCodes] = {};
    uint32_t firstBins[kCodes * kCodes] = {};
    constexpr PairTable() {
        for (uint32_t pair = 0; pair < kCodes * kCodes; ++pair) {
            const uint32_t even = pair >> kNibbleBits, odd = pair & kLowNibble;
            fields[pair] = kCodeTable.fields[even] + kCodeTable.fields[odd];
            firstBins[pair] = kCodeTable.firstBin[even] | uint32_t{kCodeTable.firstBin[odd]} << kFieldBits;
        }
    }
};
inline constexpr PairTable kPairTable{};
}  // namespace tally_detail

struct GroupTally {
    static constexpr uint32_t kBinsNotLight = tally_detail::kBinsNotLight;
    static constexpr uint32_t kBinsLight = tally_detail::kBinsLight;
    static constexpr uint32_t kBinRanges = tally_detail::kBinRanges;

    uint32_t bins[kBinRanges * kGrayLevels] = {};
    uint32_t sets[tally_detail::kFields] = {};  // by SetField

    // Counts the pixels of a row from `left` to `right`.
    void AddRow(const uint8_t* gray, const uint8_t* classes, uint32_t left, uint32_t right) {
        for (uint64_t from = left; from <= right; from += tally_detail::kMostBeforeMove) {
            const uint32_t to = static_cast<uint32_t>(std::min<uint64_t>(right, from + tally_detail::kMostBeforeMove - 1));
            Move(Count(gray, classes, static_cast<uint32_t>(from), to));
        }
    }

    // The measure of the counted pixels; false when one had a code above
    // the highest class.
    bool Into(GroupMeasure& m) const {
        using namespace tally_detail;
        if (sets[kFieldUnknown] != 0) return false;
        m.pixels = 0;
        m.lightPixels = 0;
        for (uint32_t level = 0; level < kGrayLevels; ++level) {
            const uint32_t light = bins[kBinsLight * kGrayLevels + level];
            const uint32_t notLight = bins[kBinsNotLight * kGrayLevels + level];
            m.light[level] = light;
            m.levels[level] = notLight + light;
            m.pixels += notLight + light;
            m.lightPixels += light;
        }
        m.highPixels = sets[kFieldHigh];
        m.mediumPixels = sets[kFieldMedium];
        m.flatPixels = sets[kFieldFlat];
        return true;
    }

private:
    // At most kMostBeforeMove pixels, their set counts returned as a word.
    uint64_t Count(const uint8_t* gray, const uint8_t* classes, uint32_t left, uint32_t right) {
        const tally_detail::CodeTable& t = tally_detail::kCodeTable;
        uint64_t fields = 0;
        const auto add = [&](uint32_t x, uint8_t code) {
            fields += t.fields[code];
            ++bins[t.firstBin[code] + gray[x]];
        };
        uint32_t x = left;
        if (x % kClassesPerByte != 0) {  // the odd pixel of its byte
            add(x, static_cast<uint8_t>(classes[x / kClassesPerByte] & kLowNibble));
            ++x;
        }
        const tally_detail::PairTable& pt = tally_detail::kPairTable;
        for (; x < right; x += kClassesPerByte) {  // both pixels of a class byte, one look-up each
            const uint8_t pair = classes[x / kClassesPerByte];
            fields += pt.fields[pair];
            const uint32_t first = pt.firstBins[pair];
            ++bins[(first & tally_detail::kFieldMask) + gray[x]];
            ++bins[(first >> tally_detail::kFieldBits) + gray[x + 1]];
        }
        if (x == right) add(x, static_cast<uint8_t>(classes[x / kClassesPerByte] >> kNibbleBits));
        return fields;
    }

    void Move(uint64_t fields) {
        for (uint32_t f = 0; f < tally_detail::kFields; ++f)
            sets[f] += static_cast<uint32_t>((fields >> (f * tally_detail::kFieldBits)) & tally_detail::kFieldMask);
    }
};

}  // namespace vrx
