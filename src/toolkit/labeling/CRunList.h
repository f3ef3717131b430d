// The runs of one image row while a labeling pass scans it.
//
// A row of the column range left..right is stored as its run boundaries:
// edges[0] = left, then the first column of every further run, then the end
// marker right + 1; there are count - 1 runs and run i covers
// edges[i] .. edges[i+1] - 1.  Neighbouring runs alternate in class, so run i
// has class (firstValue XOR i) AND 1.  owners[i] is the frame that run i
// joined (null until it is attached).  A row of w pixels has at most w runs,
// so a capacity of w + 2 always suffices.
//
// sets holds one union-find node per run (see RunSet.h), through which the
// pass finds the component of a run of the row above.  After ConnectRow has
// connected a row, its owners name the live frame of every run and its sets
// lead only to roots within the row (setsLinked); `generation` counts the
// rows of the pass.  A row whose owners were set by other means is linked
// by owner when it is first used as the row above.
//
// The edge array holds kScanSlack entries beyond `capacity`: the 1-bit row
// scan stores all eight candidate columns of a byte before it knows how many
// of them are real.
#pragma once

#include <cstdint>
#include "platform/CountedHeap.h"
#include "toolkit/labeling/RunSet.h"
#include "toolkit/labeling/TImgRect.h"

namespace vrx {

class CRunList {
public:
    static constexpr uint32_t kScanSlack = 8;

    // A capacity of 0 allocates no arrays.  count and firstValue start at 0.
    // Throws std::bad_alloc when the arrays cannot be had.
    explicit CRunList(uint32_t entries);
    CRunList(const CRunList&) = delete;
    CRunList& operator=(const CRunList&) = delete;
    virtual ~CRunList();

    uint32_t capacity;    // entries in owners (edges has kScanSlack more)
    uint32_t count;       // entries of edges in use, end marker included
    uint32_t firstValue;  // class of run 0; 0xFFFFFFFF while not scanned
    CountedArray<uint32_t> edges;
    CountedArray<TImgRect<unsigned int>*> owners;
    CountedArray<RunSet> sets;  // capacity entries, one per run
    uint32_t generation = 0;    // one more than that of the row above it
    bool setsLinked = false;    // sets describe the components of owners
};

constexpr uint32_t kRowNotScanned = 0xFFFFFFFF;

}  // namespace vrx
