// Pool of run nodes for the run lists of one labeling pass.
//
// A pass attaches hundreds of thousands of runs to their frames; taking each
// node from the general heap would dominate the pass.  The arena hands out
// nodes from large blocks and frees them only all together, when the last
// run list that refers to it goes away.  Nodes are never returned one by one:
// a run list that is cleared simply forgets its chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include "platform/CountedHeap.h"
#include "toolkit/labeling/RunSpan.h"

namespace vrx {

struct RunSpanNode {
    RunSpan span;
    RunSpanNode* next;
};

class RunSpanArena {
public:
    RunSpanArena() = default;
    // The first block holds `firstBlockNodes` nodes (a copy of a list of
    // known length then takes exactly what it needs).
    explicit RunSpanArena(size_t firstBlockNodes) : firstBlockNodes_(firstBlockNodes) {}
    RunSpanArena(const RunSpanArena&) = delete;
    RunSpanArena& operator=(const RunSpanArena&) = delete;

    // A node holding `span` and no successor; throws std::bad_alloc when
    // memory is exhausted.
    RunSpanNode* NewNode(const RunSpan& span) {
        if (used_ == blockSize_) AddBlock();
        RunSpanNode* node = &blocks_.back()[used_++];
        node->span = span;
        node->next = nullptr;
        return node;
    }

private:
    static constexpr size_t kFirstBlockNodes = 256;
    static constexpr size_t kLargestBlockNodes = size_t{1} << 16;

    void AddBlock();

    CountedVector<CountedArray<RunSpanNode>> blocks_;
    size_t firstBlockNodes_ = kFirstBlockNodes;
    size_t blockSize_ = 0;  // nodes in the newest block
    size_t used_ = 0;       // nodes handed out from the newest block
};

}  // namespace vrx
