// Marking the owners of run chains, several chains in step (see RunOwners.h).
#include "filters/hdbin/RunOwners.h"

#include <numeric>

#include "core/FetchAhead.h"

namespace vrx {

RunOwners::RunOwners(const RunSpanArena& arena, uint32_t owners)
    : arena_(arena),
      nodes_(arena.Nodes()),
      wide_(owners >= kNoNarrowOwner),
      ownerOf_(wide_ ? 0 : nodes_, kNoNarrowOwner),
      wideOwnerOf_(wide_ ? nodes_ : 0, kNoOwner),
      mergedInto_(owners),
      done_(owners, 0) {
    std::iota(mergedInto_.begin(), mergedInto_.end(), 0u);
}

void RunOwners::Step() {
    for (Lane& lane : lanes_) {
        if (lane.left == 0) continue;
        Mark(lane.node, lane.owner);
        const RunSpanNode* node = arena_.At(lane.node);
        if (lane.out != nullptr) *lane.out++ = *node;
        if (--lane.left == 0) {
            --busy_;
        } else {
            // Fetched now, read a round later: the loads of all lanes are
            // in flight at once rather than as many as the core looks ahead.
            lane.node = node->next;
            FetchAhead(arena_.At(lane.node));
        }
    }
}

void RunOwners::Gather(const RunSpanList& runs, uint32_t owner, RunSpanNode* out) {
    done_[owner] = 1;
    if (runs.empty()) return;
    while (busy_ == kLanes) Step();
    for (Lane& lane : lanes_) {
        if (lane.left != 0) continue;
        lane = Lane{runs.begin().Number(), static_cast<uint32_t>(runs.size()), owner, out};
        FetchAhead(arena_.At(lane.node));
        ++busy_;
        return;
    }
}

void RunOwners::Finish() {
    while (busy_ != 0) Step();
}

// Runs marked as `from`'s follow it to `into`; unmarked ones are marked as
// `into`'s directly.
void RunOwners::Merge(const RunSpanList& fromRuns, uint32_t from, uint32_t into) {
    if (from == into) return;
    if (IsDone(from))
        mergedInto_[from] = into;
    else
        Add(fromRuns, into);
}

}  // namespace vrx
