// Grouping of the kept regions by overlapping boxes.
//
// One pass over the kept records in order: a record without a label takes
// the next one, and then every other record whose box meets its box
// (touching counts) takes its label, or gives it a lower one.  A label
// lowered late is not carried back to records handled earlier.
//
// Only meeting pairs change labels, and whether two boxes meet does not
// depend on the labels, so the pass visits, for each record, just the
// records its box meets, in list order.  Those pairs are found once by a
// sweep over the boxes in order of their left edges, which keeps the work
// near the number of records rather than its square.
#include <algorithm>

#include "filters/base/CVRX_Base.h"

namespace vrx {

namespace {

struct MeetingPair {
    uint32_t record;
    uint32_t other;
    bool operator<(const MeetingPair& o) const { return record != o.record ? record < o.record : other < o.other; }
};

// Every ordered pair of distinct records whose boxes meet, sorted.
bool MeetingPairs(const RegionRecord* kept, uint32_t count, GrowableArray<MeetingPair>& pairs) {
    WorkBuffer<uint32_t> byLeft;
    if (!byLeft.Allocate(count)) return false;
    for (uint32_t i = 0; i < count; ++i) byLeft[i] = i;
    std::sort(byLeft.get(), byLeft.get() + count, [kept](uint32_t a, uint32_t b) {
        return kept[a].left != kept[b].left ? kept[a].left < kept[b].left : a < b;
    });
    // Boxes already swept whose right edge reaches the current left edge.
    GrowableArray<uint32_t> open;
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t i = byLeft[n];
        uint32_t stillOpen = 0;
        for (uint32_t j : open) {
            if (kept[j].right < kept[i].left) continue;
            open[stillOpen++] = j;
            if (kept[i].Intersects(kept[j]) && !(pairs.Append({i, j}) && pairs.Append({j, i}))) return false;
        }
        open.Truncate(stillOpen);
        if (!open.Append(i)) return false;
    }
    std::sort(pairs.begin(), pairs.end());
    return true;
}

}  // namespace

Result CVRX_Base::GroupRegions() {
    if (keptCount == 0) return kOk;
    RegionRecord* kept = keptRegions.get();
    GrowableArray<MeetingPair> pairs;
    if (!MeetingPairs(kept, keptCount, pairs)) return kOutOfMemory;
    uint32_t label = 1;
    const MeetingPair* pair = pairs.begin();
    for (uint32_t i = 0; i < keptCount; ++i) {
        RegionRecord& a = kept[i];
        if (a.group == 0) a.group = label++;
        for (; pair != pairs.end() && pair->record == i; ++pair) {
            RegionRecord& b = kept[pair->other];
            if (b.group == 0)
                b.group = a.group;
            else if (a.group > b.group)
                a.group = b.group;
            else
                b.group = a.group;
        }
    }
    nextGroupLabel = label;
    return kOk;
}

}  // namespace vrx
