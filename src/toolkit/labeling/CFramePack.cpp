// Frames of one labeling pass with their free chain (see CFramePack.h).
#include "toolkit/labeling/CFramePack.h"

#include <algorithm>
#include <new>

namespace vrx {

CFramePack::CFramePack() : arena_(MakeCountedShared<RunSpanArena>()) {}

CFramePack::~CFramePack() = default;

void CFramePack::Clear() {
    if (!frames.empty()) arena_ = MakeCountedShared<RunSpanArena>();
    frames.clear();
    blocks_.clear();
    // Counts as a full block, so the next NewFrame adds one instead of indexing into the empty
    // blocks_.
    usedInBlock_ = kFramesPerBlock;
    freeHead = nullptr;
}

// The runs stay in the frame until Acquire reuses it. Left above right keeps IsLive false even for
// the chain's last frame, whose next is null.
void CFramePack::Retire(Frame* frame) {
    frame->next = freeHead;
    freeHead = frame;
    frame->left = kRetiredLeft;
    frame->right = kRetiredRight;
}

CFramePack::Frame* CFramePack::NewFrame() {
    if (usedInBlock_ == kFramesPerBlock) {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(CountedArray<Frame>(kFramesPerBlock));
        // Reached only once the block is in place; if the allocation throws, the full mark stands
        // and a later call tries again.
        usedInBlock_ = 0;
    }
    return &blocks_.back()[usedInBlock_++];
}

CFramePack::Frame* CFramePack::Acquire(uint32_t top, uint32_t bottom, uint32_t left, uint32_t right,
                                       uint32_t value, uint32_t count) {
    Frame* frame = freeHead;
    // A reused frame is already listed in `frames`, so it is not pushed again, and its run list
    // was bound to the arena when it was new.
    if (frame != nullptr) {
        freeHead = frame->next;
        frame->runs.clear();
    } else {
        try {
            frame = NewFrame();
            frames.push_back(frame);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        frame->runs = RunSpanList(arena_);
    }
    frame->top = top;
    frame->bottom = bottom;
    frame->left = left;
    frame->right = right;
    frame->value = value;
    frame->count = count;
    // A reused frame still points into the free chain here and would not count as live.
    frame->next = nullptr;
    return frame;
}

void CFramePack::Sort() {
    std::stable_sort(frames.begin(), frames.end(),
                     [](const Frame* a, const Frame* b) { return *a < *b; });
}

}  // namespace vrx
