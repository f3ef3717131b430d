// Pool of run nodes for the run lists of one labeling pass.
//
// A pass attaches hundreds of thousands of runs to their frames; taking each
// node from the general heap would dominate the pass.  The arena hands out
// nodes from blocks of a fixed size and frees them only all together, when
// the last run list that refers to it goes away.  Nodes are never returned
// one by one: a run list that is cleared simply forgets its chain.
//
// A node keeps its columns in 16 bits and names its successor by its
// number in the arena (32 bits) rather than by address, which keeps a node
// at 12 bytes: on a page with a run in every few pixels the nodes are the
// largest part of the pass's memory.
// Blocks are all the same size, so a node's number gives its block and
// place directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/CountedHeap.h"
#include "toolkit/labeling/RunSpan.h"

namespace vrx {

constexpr uint32_t kNoRunNode = 0xFFFFFFFF;  // no successor

// Columns in 16 bits, as the labeling keeps them.
struct RunSpanNode {
    uint16_t left;
    uint16_t right;
    uint32_t row;
    uint32_t next;  // number of the next node in the arena, or kNoRunNode

    RunSpan Span() const { return RunSpan{left, right, row}; }
};

class RunSpanArena {
public:
    RunSpanArena() = default;
    RunSpanArena(const RunSpanArena&) = delete;
    RunSpanArena& operator=(const RunSpanArena&) = delete;

    // A node holding `span` and no successor; `number` receives its number.
    // Throws std::bad_alloc when memory or node numbers are exhausted.
    RunSpanNode* NewNode(const RunSpan& span, uint32_t& number) {
        if (used_ % kBlockNodes == 0) AddBlock();
        number = used_++;
        RunSpanNode* node = &blocks_.back()[number % kBlockNodes];
        node->left = static_cast<uint16_t>(span.left);
        node->right = static_cast<uint16_t>(span.right);
        node->row = span.row;
        node->next = kNoRunNode;
        return node;
    }
    RunSpanNode* At(uint32_t number) const { return &blocks_[number / kBlockNodes][number % kBlockNodes]; }
    // Nodes handed out so far.
    uint32_t Nodes() const { return used_; }

private:
    static constexpr uint32_t kBlockNodes = uint32_t{1} << 11;

    void AddBlock();

    CountedVector<CountedArray<RunSpanNode>> blocks_;
    uint32_t used_ = 0;  // nodes handed out
};

}  // namespace vrx
