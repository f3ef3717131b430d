// The core box of a region: its box with a share of its width and height
// cut from each side, dx = ⌊W × shrink⌋ and dy = ⌊H × shrink⌋.  A core box
// whose left exceeds its right, or top its bottom, is empty.  The core is
// also kept inside the page, so that no share, however decoded, leads a
// core box outside it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "filters/base/RegionRecord.h"

namespace vrx {

inline bool BoxEmpty(const RegionRecord& box) { return box.left > box.right || box.top > box.bottom; }

// An empty box of `group`.
inline RegionRecord EmptyBox(uint32_t group) {
    RegionRecord box;
    box.group = group;
    box.left = 1;
    box.right = 0;
    box.top = 1;
    box.bottom = 0;
    return box;
}

// Core box of `region` (box and group; the other fields 0) on a page of
// width × height pixels.
inline RegionRecord CoreBoxOf(const RegionRecord& region, double shrink, uint32_t width, uint32_t height) {
    const int64_t w = static_cast<int64_t>(region.right) - region.left + 1;
    const int64_t h = static_cast<int64_t>(region.bottom) - region.top + 1;
    const int64_t dx = static_cast<int64_t>(static_cast<double>(w) * shrink);
    const int64_t dy = static_cast<int64_t>(static_cast<double>(h) * shrink);
    RegionRecord core;
    core.group = region.group;
    const int64_t left = std::max<int64_t>(0, region.left + dx);
    const int64_t top = std::max<int64_t>(0, region.top + dy);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(width) - 1, region.right - dx);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(height) - 1, region.bottom - dy);
    if (left > right || top > bottom) return EmptyBox(region.group);
    core.left = static_cast<uint32_t>(left);
    core.top = static_cast<uint32_t>(top);
    core.right = static_cast<uint32_t>(right);
    core.bottom = static_cast<uint32_t>(bottom);
    return core;
}

}  // namespace vrx
