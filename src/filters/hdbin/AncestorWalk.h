// Walk up a region's ancestors.
//
// An edge region and a flat region with the same bounding box can each be
// nested into the other and so become each other's parent.  The walk stops
// when it meets a region it has already visited, as if no further ancestor
// existed.  Every parent encloses its child, so bounding boxes only grow
// along the walk; a region can only come back while the box stays the same,
// and only the regions since the box last grew need remembering.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/CountedHeap.h"

namespace vrx {

template <class Region>
bool SameBox(const Region& a, const Region& b) {
    return a.top == b.top && a.bottom == b.bottom && a.left == b.left && a.right == b.right;
}

// The first ancestor of `start` (its parent, the parent's parent, ...) for
// which `accept` is true; null when there is none before the walk ends.
template <class Region, typename Accept>
Region* FirstAncestor(const Region& start, Accept&& accept) {
    CountedVector<const Region*> sameBox;  // the current run of equal boxes
    const Region* previous = &start;
    for (Region* a = start.parent; a != nullptr; previous = a, a = a->parent) {
        if (SameBox(*a, *previous)) {
            if (sameBox.empty()) sameBox.push_back(previous);
            if (std::find(sameBox.begin(), sameBox.end(), a) != sameBox.end()) return nullptr;
            sameBox.push_back(a);
        } else {
            sameBox.clear();
        }
        if (accept(*a)) return a;
    }
    return nullptr;
}

}  // namespace vrx
