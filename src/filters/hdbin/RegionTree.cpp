// The region tree: row index, nesting by enclosure and inheritance of
// thresholds.
#include <algorithm>
#include <cstddef>

#include "filters/hdbin/AncestorWalk.h"
#include "filters/hdbin/CVRX_HDbin2.h"

namespace vrx {

namespace {
bool Encloses(const CVRX_HDbin2::Region& c, const CVRX_HDbin2::Region& a) {
    return c.left <= a.left && a.right <= c.right && c.top <= a.top && a.bottom <= c.bottom;
}

bool ThresholdKnown(const CVRX_HDbin2::Region& r) { return r.threshold != kNoThreshold; }

}  // namespace

// Entry y: the last region whose top <= y (the vector is sorted by top).
CVRX_HDbin2::RowIndex CVRX_HDbin2::BuildRowIndex(RegionVector& regions) const {
    RowIndex index(height, nullptr);
    for (size_t i = 0; i < regions.size(); ++i) {
        const uint32_t from = regions[i].top;
        const uint32_t to = i + 1 < regions.size() ? regions[i + 1].top : height;
        for (uint32_t y = from; y < to && y < height; ++y) index[y] = &regions[i];
    }
    return index;
}

// Each inner region's parent is the nearest outer region, going back from
// the last one that starts at or above its top, whose box encloses it.
void CVRX_HDbin2::Nest(RegionVector& inner, RegionVector& outer, const RowIndex& outerIndex) const {
    for (Region& a : inner) {
        if (a.parent != nullptr) continue;
        Region* b = outerIndex[a.top];
        if (b == nullptr) continue;
        for (size_t i = static_cast<size_t>(b - outer.data()) + 1; i-- > 0;) {
            Region& c = outer[i];
            if (Encloses(c, a)) {
                a.parent = &c;
                c.children.push_back(&a);
                break;
            }
        }
    }
}

void CVRX_HDbin2::InheritThresholds(RegionVector& regions, int32_t defaultLevel) const {
    for (Region& r : regions) {
        if (r.count == 0 || ThresholdKnown(r)) continue;
        const Region* a = FirstAncestor(r, ThresholdKnown);
        r.threshold = a != nullptr ? a->threshold : static_cast<uint32_t>(defaultLevel);
    }
}

}  // namespace vrx
