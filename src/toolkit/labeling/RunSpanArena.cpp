// Pool of run nodes (see RunSpanArena.h).
#include "toolkit/labeling/RunSpanArena.h"

namespace vrx {

void RunSpanArena::AddBlock() {
    // The last number stays free for kNoRunNode.
    if (used_ > kNoRunNode - kBlockNodes) throw std::bad_alloc();
    // Nodes are plain data: no initialisation needed before they are handed out.
    blocks_.reserve(blocks_.size() + 1);  // a failure here leaves the arena as it was
    blocks_.push_back(CountedArray<RunSpanNode>(kBlockNodes));
}

}  // namespace vrx
