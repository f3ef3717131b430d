// Pool of run nodes (see RunSpanArena.h).  Blocks double in size up to a
// limit, so small passes stay small and large ones take few allocations.
#include "toolkit/labeling/RunSpanArena.h"

#include <algorithm>

namespace vrx {

void RunSpanArena::AddBlock() {
    const size_t nodes = blockSize_ == 0 ? std::max<size_t>(firstBlockNodes_, 1)
                                         : std::max(blockSize_, std::min(2 * blockSize_, kLargestBlockNodes));
    // Nodes are plain data: no initialisation needed before they are handed out.
    blocks_.reserve(blocks_.size() + 1);  // a failure here leaves the arena as it was
    blocks_.push_back(CountedArray<RunSpanNode>(nodes));
    blockSize_ = nodes;
    used_ = 0;
}

}  // namespace vrx
