// The component of a run while two rows are being connected: a union-find
// forest over the runs of both rows.
//
// Every run of the row above and of the row being connected has one node.
// The nodes of one component form a tree whose root names the component's
// frame.  When a run joins two components, the root of the absorbed one is
// hung under the root of the absorbing one, so no owner entry has to be
// rewritten and a merge costs the same however many runs its component has
// in the two rows.  FindRoot halves the path it walks, which keeps every
// later walk short.
//
// Node identities never depend on frames: a frame retired by a merge and
// handed out again for a new component later in the same row gets a new
// root, while the runs that still lead to its old root reach the absorbing
// frame.
//
// Once a row is connected, its nodes are relinked so that they point only
// into that row (each run directly to the first run of its component); the
// row above can then be overwritten.  `stamp` and `firstRun` serve that
// relinking: a root whose stamp equals the row's generation has met a run of
// the row before, and firstRun names the first such run.
#pragma once

#include <cstdint>

#include "toolkit/labeling/TImgRect.h"

namespace vrx {

struct RunSet {
    RunSet* parent;                 // itself at a root
    TImgRect<unsigned int>* frame;  // at a root: the component's frame
    uint32_t stamp;                 // at a root: generation of the relinking that set firstRun
    uint32_t firstRun;              // at a root: first run of the row being relinked
};

inline RunSet* FindRoot(RunSet* node) {
    while (node->parent != node) {
        node->parent = node->parent->parent;
        node = node->parent;
    }
    return node;
}

}  // namespace vrx
