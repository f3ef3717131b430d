// The runs of many regions, visited region by region in batches.
//
// A region's runs form a chain through the arena, and a chain's next node
// is known only once the current one is loaded; counting pixels straight
// from the chain waits for every node and then for the run's rows.  The
// runs of the regions of a batch are therefore first copied, region after
// region, into one buffer (walking their chains in step when the owners
// are marked, which marks them), so that the visit reads the buffer front
// to back and fetches the rows of the runs ahead.  A region with more runs
// than a batch holds is copied from its chain a batch at a time, each part
// visited before the next is copied.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "filters/hdbin/RunOwners.h"
#include "platform/CountedHeap.h"
#include "toolkit/labeling/RunSpanArena.h"
#include "toolkit/labeling/RunSpanList.h"

namespace vrx {

// 96 KiB of nodes: the batch stays in L2 (32,768 measured slower, 4,096
// the same).
constexpr size_t kBatchRuns = size_t{1} << 13;
// Runs of ten pixels take a few nanoseconds each; fewer ahead leave the row
// loads waiting.
constexpr size_t kRunsFetchedAhead = 96;

// For every region i of `regions` with wanted(i): visit(i, run) for each
// of its runs (a RunSpanNode), then finish(i).  fetch(run) is called for runs
// about to be visited.  With `owners`, each run is marked as owner(i)'s and
// owner(i) done.  Throws std::bad_alloc.
template <typename Regions, typename Wanted, typename Owner, typename Fetch, typename Visit, typename Finish>
void VisitRegionsInBatches(const Regions& regions, RunOwners* owners, Wanted&& wanted, Owner&& owner, Fetch&& fetch,
                           Visit&& visit, Finish&& finish) {
    size_t allRuns = 0;
    for (size_t i = 0; i < regions.size(); ++i)
        if (wanted(i)) allRuns += regions[i].runs.size();
    CountedVector<RunSpanNode> batch(std::min(kBatchRuns, allRuns));

    // Visits batch[from..to), region i's, of the `used` runs copied,
    // fetching ahead.
    auto visitRuns = [&](size_t i, size_t from, size_t to, size_t used) {
        for (size_t k = from; k < to; ++k) {
            if (k + kRunsFetchedAhead < used) fetch(batch[k + kRunsFetchedAhead]);
            visit(i, batch[k]);
        }
    };
    auto fetchFirst = [&](size_t used) {
        for (size_t k = 0; k < std::min(kRunsFetchedAhead, used); ++k) fetch(batch[k]);
    };
    auto copy = [&](const RunSpanList& runs, uint32_t to, RunSpanNode* out) {
        if (owners != nullptr) {
            owners->Gather(runs, to, out);
            return;
        }
        for (const RunSpan& run : runs)
            *out++ = RunSpanNode{static_cast<uint16_t>(run.left), static_cast<uint16_t>(run.right), run.row, kNoRunNode};
    };
    // A region larger than the batch, a batch at a time from its chain.
    auto visitLarge = [&](size_t i) {
        const uint32_t to = owner(i);
        const RunSpanList& runs = regions[i].runs;
        auto it = runs.begin();
        for (size_t left = runs.size(); left != 0;) {
            const size_t used = std::min(left, batch.size());
            for (size_t k = 0; k < used; ++k, ++it) {
                if (owners != nullptr) owners->Mark(it.Number(), to);
                const RunSpan run = *it;
                batch[k] = RunSpanNode{static_cast<uint16_t>(run.left), static_cast<uint16_t>(run.right), run.row,
                                       kNoRunNode};
            }
            fetchFirst(used);
            visitRuns(i, 0, used, used);
            left -= used;
        }
        if (owners != nullptr) owners->Done(to);
        finish(i);
    };

    for (size_t first = 0; first < regions.size();) {
        if (!wanted(first)) {
            ++first;
            continue;
        }
        if (regions[first].runs.size() > batch.size()) {
            visitLarge(first++);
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
        fetchFirst(used);
        size_t k = 0;
        for (size_t i = first; i < end; ++i) {
            if (!wanted(i)) continue;
            const size_t last = k + regions[i].runs.size();
            visitRuns(i, k, last, used);
            k = last;
            finish(i);
        }
        first = end;
    }
}

}  // namespace vrx
