// The region of every run node of one arena.
//
// The labeling takes every run's node from one arena, in the order it finds
// the runs (row by row), and each region's runs form a chain through that
// arena.  A pass that walks the page in row order goes through the arena's
// nodes by number and looks each node's region up here.  Stages that walk a
// region's runs anyway mark them on the way (Mark, then Done); the chains of
// the other regions are walked here, up to kLanes chains in step: a chain's
// next node is known only once the current one is loaded, so each lane's
// next node is fetched as soon as it is known and read a round later, and
// the loads of all lanes overlap.  Such a walk may also copy each chain's
// nodes into one array (Gather), which a stage then reads front to back.  A
// region that takes over another's runs (Merge) becomes their owner without
// a walk: owners are followed to the region that holds the runs now.
#pragma once

#include <cstdint>

#include "platform/CountedHeap.h"
#include "toolkit/labeling/RunSpanArena.h"
#include "toolkit/labeling/RunSpanList.h"

namespace vrx {

class RunOwners {
public:
    static constexpr uint32_t kNoOwner = 0xFFFFFFFF;

    // Every node of `arena` without an owner, for owners 0..owners-1;
    // throws std::bad_alloc.
    RunOwners(const RunSpanArena& arena, uint32_t owners);
    RunOwners(const RunOwners&) = delete;
    RunOwners& operator=(const RunOwners&) = delete;

    const RunSpanArena& Arena() const { return arena_; }
    uint32_t Nodes() const { return nodes_; }
    uint32_t Owners() const { return static_cast<uint32_t>(done_.size()); }

    // Node `node` belongs to `owner`; Done once all of its nodes are marked.
    void Mark(uint32_t node, uint32_t owner) {
        if (wide_)
            wideOwnerOf_[node] = owner;
        else
            ownerOf_[node] = static_cast<uint16_t>(owner);
    }
    void Done(uint32_t owner) { done_[owner] = 1; }
    bool IsDone(uint32_t owner) const { return done_[owner] != 0; }
    // Marks the nodes of `runs` (a chain of this arena) as `owner`'s; they
    // are all marked, and the owner done, once Finish has returned.
    void Add(const RunSpanList& runs, uint32_t owner) { Gather(runs, owner, nullptr); }
    // The same, and copies the nodes in chain order to out[0..size-1]
    // (none when out is null).
    void Gather(const RunSpanList& runs, uint32_t owner, RunSpanNode* out);
    void Finish();
    // The runs of `from`, about to be moved to the end of `into`'s, are
    // `into`'s from now on.
    void Merge(const RunSpanList& fromRuns, uint32_t from, uint32_t into);

    // After Finish, when exactly `expected` nodes have no owner marked: marks each as
    // `owner`'s, calls visit(node) for each (a RunSpanNode, in number order,
    // which is page order), makes the owner done and gives true.  Else
    // changes nothing and gives false.  Once every other region is marked,
    // this walks the last one's runs front to back instead of along its
    // chain.
    template <typename Visit>
    bool TakeUnowned(uint32_t owner, uint32_t expected, Visit&& visit) {
        uint32_t unowned = 0;
        for (uint32_t n = 0; n < nodes_; ++n) unowned += Of(n) == kNoOwner ? 1 : 0;
        if (unowned != expected) return false;
        for (uint32_t n = 0; n < nodes_; ++n) {
            if (Of(n) != kNoOwner) continue;
            Mark(n, owner);
            visit(*arena_.At(n));
        }
        Done(owner);
        return true;
    }

    // The owner marked for node `node`, or kNoOwner.
    uint32_t Of(uint32_t node) const {
        if (wide_) return wideOwnerOf_[node];
        const uint16_t owner = ownerOf_[node];
        return owner == kNoNarrowOwner ? kNoOwner : owner;
    }
    // The region that holds `owner`'s runs now.
    uint32_t Holder(uint32_t owner) const {
        while (mergedInto_[owner] != owner) owner = mergedInto_[owner];
        return owner;
    }

private:
    static constexpr uint32_t kLanes = 64;
    struct Lane {
        uint32_t node;
        uint32_t left;  // nodes still to mark, this one included; 0: free
        uint32_t owner;
        RunSpanNode* out;  // where the next node is copied, or null
    };

    // Marks one node of every busy lane.
    void Step();

    // Owners are kept in 16 bits while every owner number fits below
    // kNoNarrowOwner (most pages: the table is the size of two bytes a run),
    // else in 32.
    static constexpr uint16_t kNoNarrowOwner = 0xFFFF;

    const RunSpanArena& arena_;
    uint32_t nodes_;
    bool wide_;
    CountedVector<uint16_t> ownerOf_;      // by node, unless wide_
    CountedVector<uint32_t> wideOwnerOf_;  // by node, if wide_
    CountedVector<uint32_t> mergedInto_;  // by owner; itself while it holds its runs
    CountedVector<uint8_t> done_;         // by owner
    Lane lanes_[kLanes] = {};
    uint32_t busy_ = 0;  // lanes with nodes left
};

}  // namespace vrx
