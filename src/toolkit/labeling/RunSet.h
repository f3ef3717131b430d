// The component of a run while two rows are being connected: a union-find
// forest over the runs of both rows.
//
// Every run of the row above and of the row being connected has one node.
// The nodes of one component form a tree whose root names the component's
// frame.  When a run joins two components, the root of the absorbed one is
// hung under the root of the absorbing one, so no owner entry has to be
// rewritten and a merge costs the same however many runs its component has
// in the two rows.  FindRoot points every node it walks straight at the
// root, which keeps later walks short.
//
// The first run of a row that reaches a component becomes its root (the old
// root, in the row above, is hung under it), so the roots of a connected row
// lie in that row and none of its nodes leads into the row above: the row
// above can be overwritten once the row is connected.  A root's generation
// tells whether it is already one of the current row's: the row's
// generation is one more than that of the row above.
//
// Node identities never depend on frames: a frame retired by a merge and
// handed out again for a new component later in the same row gets a new
// root, while the runs that still lead to its old root reach the absorbing
// frame.
//
// A node whose parent is a root carries that root's frame, so the common
// lookup reads its frame without another visit to the root.
#pragma once

#include <cstdint>

#include "toolkit/labeling/TImgRect.h"

namespace vrx {

struct RunSet {
    RunSet* parent;                 // itself at a root
    TImgRect<unsigned int>* frame;  // at a root and its children: the component's frame
    uint32_t generation;            // of the row whose run this node is
};

inline RunSet* FindRoot(RunSet* node) {
    RunSet* root = node->parent;
    if (root->parent == root) return root;
    while (root->parent != root) root = root->parent;
    while (node->parent != root) {
        RunSet* up = node->parent;
        node->parent = root;
        node->frame = root->frame;
        node = up;
    }
    return root;
}

// `absorbed` (a root) becomes a child of the root `owner`.
inline void HangUnder(RunSet* absorbed, RunSet* owner) {
    absorbed->parent = owner;
    absorbed->frame = owner->frame;
}

}  // namespace vrx
