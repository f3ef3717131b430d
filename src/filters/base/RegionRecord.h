// One traced region outline of the page analysis.
//
// The record keeps the outline's inclusive bounding box, whether the shape
// test rejected it, the group label that grouping gives it and the kind the
// shape test found.  Records are plain values: the region list, the kept
// copies and the derived filters' core boxes all hold them by value.
#pragma once

#include <cstdint>

namespace vrx {

enum RegionKind : uint32_t {
    kKindUnclassified = 0,
    kKindArea = 1,   // dense detail: a candidate area
    kKindLine = 2,   // thin cross-sections: a ruled line, if not mid-tone
    kKindEdge = 3,   // a single step between two areas
    kKindSmall = 4,  // bounding box below the smallest region area
};

struct RegionRecord {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint8_t discard = 0;
    uint32_t group = 0;
    uint32_t kind = kKindUnclassified;

    bool Contains(uint32_t x, uint32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    // The closed boxes overlap in both directions (touching counts).
    bool Intersects(const RegionRecord& o) const {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
};

}  // namespace vrx
