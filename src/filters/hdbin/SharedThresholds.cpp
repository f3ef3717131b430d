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

// The misfit tables are summed from the regions' histograms: a pixel at
// level j below a region's threshold t counts at every level i <= j, one
// above t at every level i >= j, so each region adds its counts at their
// own levels into one of two tables, and the vote at i is the sum of the
// first from i up and of the second up to i.  The sums wrap exactly as the
// tables' entries summed one by one would.
class Vote {
public:
    void Add(const HistogramSpan& h, uint32_t centre) {
        for (uint32_t k = 0; k < h.levels; ++k) {
            const uint32_t level = h.first + k;
            if (centre >= kHistogramLevels)
                asCounted_[level] += h.Count(k);  // no table was made: the histogram votes as it is
            else if (level < centre)
                below_[level] += h.Count(k);
            else if (level > centre)
                above_[level] += h.Count(k);
        }
    }
    // The lowest level with the smallest sum; false when every sum is 0xFFFFFFFF.
    bool Consensus(uint32_t& level) const {
        uint32_t belowFrom[kHistogramLevels + 1];
        belowFrom[kHistogramLevels] = 0;
        for (uint32_t i = kHistogramLevels; i-- > 0;) belowFrom[i] = belowFrom[i + 1] + below_[i];
        uint32_t smallest = kNoVote;
        uint32_t aboveTo = 0;
        bool found = false;
        for (uint32_t i = 0; i < kHistogramLevels; ++i) {
            aboveTo += above_[i];
            const uint32_t sum = asCounted_[i] + belowFrom[i] + aboveTo;
            if (sum < smallest) {
                smallest = sum;
                level = i;
                found = true;
            }
        }
        return found;
    }

private:
    uint32_t asCounted_[kHistogramLevels] = {};
    uint32_t below_[kHistogramLevels] = {};
    uint32_t above_[kHistogramLevels] = {};
};

void AddVote(Vote& vote, const RegionHistograms& misfitTables, uint32_t index) {
    vote.Add(misfitTables.of(index), misfitTables.MisfitCentre(index));
}
}  // namespace

void CVRX_HDbin2::SharedThresholdPage(const RegionHistograms& misfitTables) {
    size_t counted = 0;
    for (const Region& r : flatRegions) counted += r.count != 0 ? 1 : 0;
    if (counted < 2) return;

    Vote vote;
    for (const Region& r : flatRegions)
        if (r.count != 0 && Known(r) && (!r.isVaried || mixedPage)) AddVote(vote, misfitTables, r.index);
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
                if (Known(*r)) AddVote(vote, misfitTables, r->index);
            uint32_t level = 0;
            if (vote.Consensus(level)) t = level;
        }
        if (t < 0) continue;
        for (Region* r : group) r->threshold = static_cast<uint32_t>(t);
    }
}

}  // namespace vrx
