// The runs of many regions, visited region by region in batches.
//
// A region's runs form a chain through the arena, and a chain's next node
// is known only once the current one is loaded; counting pixels straight
// from the chain waits for every node and then for the run's rows.  The
// runs of the regions of a batch are therefore first copied, region after
// region, into one buffer (walking their chains in step when the owners
// are marked, which marks them), so that the visit reads the buffer front
// to back and fetches the rows of the runs ahead.  Regions with more runs
// than a batch holds are copied from their chains up to kLargeLanes at a
// time, in step (each lane's next node fetched as soon as it is known, so
// that the loads of all lanes are in flight together), each into its share
// of the batch; the shares are visited, then the next parts copied.  Each
// region being visited counts into a slot of its own: 0 for the batches,
// 1 + lane for the large regions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "filters/hdbin/RunOwners.h"
#include "platform/CountedHeap.h"
#include "core/FetchAhead.h"
#include "toolkit/labeling/RunSpanArena.h"
#include "toolkit/labeling/RunSpanList.h"

namespace vrx {

// 96 KiB of nodes: the batch stays in L2 (32,768 measured slower, 4,096
// the same).
constexpr size_t kBatchRuns = size_t{1} << 13;
constexpr size_t kLargeLanes = 8;
constexpr size_t kRegionSlots = 1 + kLargeLanes;
// Runs of ten pixels take a few nanoseconds each; fewer ahead leave the row
// loads waiting.
constexpr size_t kRunsFetchedAhead = 96;

// For every region i of `regions` with wanted(i): visit(slot, i, run) for
// each of its runs (a RunSpanNode), then finish(slot, i), with one slot
// (below kRegionSlots) for all calls of one region; regions of different
// slots may be visited in turn.  fetch(run) is called for runs about to be
// visited.  With `owners`, each run is marked as owner(i)'s and
// owner(i) done.  Throws std::bad_alloc.
template <typename Regions, typename Wanted, typename Owner, typename Fetch, typename Visit, typename Finish>
void VisitRegionsInBatches(const Regions& regions, RunOwners* owners, Wanted&& wanted, Owner&& owner, Fetch&& fetch,
                           Visit&& visit, Finish&& finish) {
    size_t allRuns = 0;
    for (size_t i = 0; i < regions.size(); ++i)
        if (wanted(i)) allRuns += regions[i].runs.size();
    CountedVector<RunSpanNode> batch(std::min(kBatchRuns, allRuns));

    // Visits runs[from..to), region i's, of the `used` runs copied,
    // fetching ahead.
    auto visitRuns = [&](size_t slot, size_t i, const RunSpanNode* runs, size_t from, size_t to, size_t used) {
        for (size_t k = from; k < to; ++k) {
            if (k + kRunsFetchedAhead < used) fetch(runs[k + kRunsFetchedAhead]);
            visit(slot, i, runs[k]);
        }
    };
    auto fetchFirst = [&](const RunSpanNode* runs, size_t used) {
        for (size_t k = 0; k < std::min(kRunsFetchedAhead, used); ++k) fetch(runs[k]);
    };
    auto copy = [&](const RunSpanList& runs, uint32_t to, RunSpanNode* out) {
        if (owners != nullptr) {
            owners->Gather(runs, to, out);
            return;
        }
        for (const RunSpan& run : runs)
            *out++ = RunSpanNode{static_cast<uint16_t>(run.left), static_cast<uint16_t>(run.right), run.row, kNoRunNode};
    };
    // The regions larger than the batch, kLargeLanes chains in step; lane l
    // visits in slot 1 + l.
    struct Lane {
        bool active;
        size_t region;
        RunSpanList::const_iterator next;
        const RunSpanArena* arena;
        size_t left;  // runs not yet copied
        size_t used;  // runs copied into the lane's share
    };
    auto isLarge = [&](size_t i) { return wanted(i) && regions[i].runs.size() > batch.size(); };
    auto visitLarge = [&] {
        const size_t shareRuns = batch.size() / kLargeLanes;
        Lane lanes[kLargeLanes] = {};
        size_t following = 0;  // the next region a lane may take
        auto take = [&](Lane& lane) {
            while (following < regions.size() && !isLarge(following)) ++following;
            lane.active = following < regions.size();
            if (!lane.active) return false;
            const RunSpanList& runs = regions[following].runs;
            lane = Lane{true, following++, runs.begin(), runs.Arena(), runs.size(), 0};
            return true;
        };
        bool busy = false;
        for (Lane& lane : lanes) busy = take(lane) || busy;
        while (busy) {
            for (bool copying = true; copying;) {
                copying = false;
                for (size_t l = 0; l < kLargeLanes; ++l) {
                    Lane& lane = lanes[l];
                    if (lane.left == 0 || lane.used == shareRuns) continue;
                    if (owners != nullptr) owners->Mark(lane.next.Number(), owner(lane.region));
                    const RunSpan run = *lane.next;
                    batch[l * shareRuns + lane.used++] = RunSpanNode{
                        static_cast<uint16_t>(run.left), static_cast<uint16_t>(run.right), run.row, kNoRunNode};
                    ++lane.next;
                    if (--lane.left != 0) FetchAhead(lane.arena->At(lane.next.Number()));
                    copying = true;
                }
            }
            busy = false;
            for (size_t l = 0; l < kLargeLanes; ++l) {
                Lane& lane = lanes[l];
                if (!lane.active) continue;
                const RunSpanNode* share = batch.data() + l * shareRuns;
                fetchFirst(share, lane.used);
                visitRuns(1 + l, lane.region, share, 0, lane.used, lane.used);
                lane.used = 0;
                if (lane.left == 0) {
                    if (owners != nullptr) owners->Done(owner(lane.region));
                    finish(1 + l, lane.region);
                    take(lane);
                }
                busy = busy || lane.active;
            }
        }
    };

    if (batch.size() == kBatchRuns) visitLarge();  // else no region has more runs than the batch
    for (size_t first = 0; first < regions.size();) {
        if (!wanted(first)) {
            ++first;
            continue;
        }
        if (regions[first].runs.size() > batch.size()) {
            ++first;
            continue;
        }
        size_t end = first, used = 0;
        for (; end < regions.size(); ++end) {
            if (!wanted(end)) continue;
            const size_t runs = regions[end].runs.size();
            if (used + runs > batch.size()) break;
            copy(regions[end].runs, owner(end), batch.data() + used);
            used += runs;
        }
        if (owners != nullptr) owners->Finish();
        fetchFirst(batch.data(), used);
        size_t k = 0;
        for (size_t i = first; i < end; ++i) {
            if (!wanted(i)) continue;
            const size_t last = k + regions[i].runs.size();
            visitRuns(0, i, batch.data(), k, last, used);
            k = last;
            finish(0, i);
        }
        first = end;
    }
}

}  // namespace vrx
