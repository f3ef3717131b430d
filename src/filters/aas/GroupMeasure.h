// What the group stage counts over one group's core area.
//
// Every measured pixel with a class code from 1 to 11 adds to the level
// histogram and to N; light pixels also go into their own histogram, and
// the high-variance, medium-variance and flat pixels are counted apart.
// Cleared pixels (code 0) belong to no group.
#pragma once

#include <cstdint>

#include "filters/aas/AasClassSets.h"
#include "filters/aas/LevelHistogram.h"
#include "filters/base/ClassMap.h"

namespace vrx {

struct GroupMeasure {
    LevelCounts levels = {};  // H
    LevelCounts light = {};   // Hl
    uint32_t pixels = 0;      // N
    uint32_t lightPixels = 0;   // Nl
    uint32_t highPixels = 0;    // Nh
    uint32_t mediumPixels = 0;  // Nm
    uint32_t flatPixels = 0;    // Nf

    // Counts one pixel; false for a code above the highest class.
    bool Add(uint8_t code, uint8_t level) {
        if (!IsKnownClass(code)) return false;
        if (code == kClassCleared) return true;
        const uint8_t sets = SetsOf(code);
        ++pixels;
        ++levels[level];
        if (sets & kSetLight) {
            ++lightPixels;
            ++light[level];
        }
        highPixels += (sets & kSetHigh) ? 1u : 0u;
        mediumPixels += (sets & kSetMedium) ? 1u : 0u;
        flatPixels += (sets & kSetFlat) ? 1u : 0u;
        return true;
    }
};

}  // namespace vrx
