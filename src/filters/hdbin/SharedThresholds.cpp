// Shared thresholds: flat regions agree on the level that disagrees least
// with their own thresholds.  A vote sums the regions' misfit tables; its
// consensus is the lowest level holding the smallest sum.  Either the whole
// page votes once (process mode 0), or each tree of nested regions below a
// top-level edge region votes for itself (mode 1).
#include <deque>
#include <vector>

#include "filters/hdbin/CVRX_HDbin2.h"
#include "platform/CountedHeap.h"

namespace vrx {

namespace {
using Region = CVRX_HDbin2::Region;
constexpr uint32_t kNoVote = 0xFFFFFFFF;

bool Known(const Region& r) { return static_cast<int32_t>(r.threshold) >= 0; }

class Vote {
public:
    void Add(const uint32_t* misfit) {
        for (uint32_t i = 0; i < kHistogramLevels; ++i) sums_[i] += misfit[i];
    }
    // The lowest level with the smallest sum; false when every sum is 0xFFFFFFFF.
    bool Consensus(uint32_t& level) const {
        uint32_t smallest = kNoVote;
        bool found = false;
        for (uint32_t i = 0; i < kHistogramLevels; ++i)
            if (sums_[i] < smallest) {
                smallest = sums_[i];
                level = i;
                found = true;
            }
        return found;
    }

private:
    uint32_t sums_[kHistogramLevels] = {};
};
}  // namespace

void CVRX_HDbin2::SharedThresholdPage(const RegionHistograms& misfitTables) {
    size_t counted = 0;
    for (const Region& r : flatRegions) counted += r.count != 0 ? 1 : 0;
    if (counted < 2) return;

    Vote vote;
    for (const Region& r : flatRegions)
        if (r.count != 0 && Known(r) && (!r.isVaried || mixedPage)) vote.Add(misfitTables.of(r.index));
    uint32_t level = 0;
    const bool agreed = vote.Consensus(level);
    for (Region& r : flatRegions) {
        if (r.isSmall) continue;
        if (agreed)
            r.threshold = level;
        else if (r.count != 0)
            r.threshold = static_cast<uint32_t>(defaultThreshold);
    }
}

void CVRX_HDbin2::SharedThresholdTree(const RegionHistograms& misfitTables) {
    // Walk marks per class and index: an edge and a flat region with the
    // same box can hold each other as children, and the walk must not loop.
    CountedVector<uint32_t> marks[2] = {CountedVector<uint32_t>(edgeRegions.size(), 0),
                                        CountedVector<uint32_t>(flatRegions.size(), 0)};
    CountedVector<Region*> group;
    CountedDeque<Region*> queue;
    uint32_t walk = 0;
    for (Region& e : edgeRegions) {
        if (e.parent != nullptr && e.parent->parent != nullptr) continue;

        ++walk;
        group.clear();
        queue.assign(1, &e);
        while (!queue.empty()) {
            Region* x = queue.front();
            queue.pop_front();
            uint32_t& mark = marks[x->value][x->index];
            if (mark == walk) continue;
            mark = walk;
            if (x->value == 1 && x->count != 0) group.push_back(x);
            for (Region* child : x->children) queue.push_back(child);
        }
        if (group.empty()) continue;

        int64_t t = -1;
        if (group.size() == 1) {
            t = static_cast<int32_t>(group.front()->threshold);
        } else {
            Vote vote;
            for (const Region* r : group)
                if (Known(*r)) vote.Add(misfitTables.of(r->index));
            uint32_t level = 0;
            if (vote.Consensus(level)) t = level;
        }
        if (t < 0) continue;
        for (Region* r : group) r->threshold = static_cast<uint32_t>(t);
    }
}

}  // namespace vrx
