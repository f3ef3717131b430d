// The frames that one labeling pass builds, with a free chain for reuse.
//
// Every frame created during a pass stays in `frames`, in creation order;
// a frame absorbed by a merge is retired (left 65535, right 0) and chained
// through `next` from freeHead.  The next frame the pass needs is taken from
// the free chain first, most recently retired first, and keeps its place in
// `frames`.  A frame is live when its next is null and left <= right (the
// last retired frame of the chain also has a null next).
//
// Frames are held by the pack in blocks, so their addresses are stable and
// the pass takes no heap allocation per frame; `frames` lists them in pack
// order.  All frames of a pack take their run nodes from one shared arena,
// so merging frames relinks their run lists in constant time.
//
// A pass that delivers only components up to some size sets runLimit: a
// frame whose count exceeds it can never be delivered (counts only grow), so
// it keeps no runs, and from then on its bounds and count are no longer
// kept up (the count stays above the limit); its place in the pack is
// unchanged, and so is the order in which a sort leaves the frames within
// the limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CountedHeap.h"
#include "toolkit/labeling/RunSpanArena.h"
#include "toolkit/labeling/TImgRect.h"

namespace vrx {

constexpr uint32_t kRetiredLeft = kMaxLabelWidth;  // a column no image has
constexpr uint32_t kRetiredRight = 0;

class CFramePack {
public:
    using Frame = TImgRect<unsigned int>;

    CFramePack();
    CFramePack(const CFramePack&) = delete;
    CFramePack& operator=(const CFramePack&) = delete;
    virtual ~CFramePack();

    // Destroys every frame; freeHead becomes null.
    void Clear();
    // frame.next = freeHead, freeHead = frame, left = 65535, right = 0; the
    // frame stays in `frames`.
    void Retire(Frame* frame);
    // The most recently retired frame, or a new frame at the end of
    // `frames`, with the given fields, next null and no runs.  Null when no
    // frame can be had.
    Frame* Acquire(uint32_t top, uint32_t bottom, uint32_t left, uint32_t right, uint32_t value,
                   uint32_t count);
    // Stable sort of `frames` in the top-left order, retired frames
    // included.  Frames do not move, so the free chain stays valid.
    void Sort();
    // Whether a frame of this pack is live.
    static bool IsLive(const Frame& frame) { return frame.next == nullptr && frame.left <= frame.right; }
    // The arena of the frames' run nodes (records that share it splice in
    // constant time).
    const std::shared_ptr<RunSpanArena>& Arena() const { return arena_; }

    CountedVector<Frame*> frames;  // every frame of the pass, in pack order
    Frame* freeHead = nullptr;   // first retired frame; null if none
    static constexpr uint32_t kKeepAllRuns = UINT32_MAX;
    uint32_t runLimit = kKeepAllRuns;  // frames above this count drop their runs; kept by Clear

private:
    static constexpr size_t kFramesPerBlock = 1024;

    Frame* NewFrame();

    CountedVector<CountedArray<Frame>> blocks_;
    size_t usedInBlock_ = kFramesPerBlock;
    std::shared_ptr<RunSpanArena> arena_;
};

}  // namespace vrx
