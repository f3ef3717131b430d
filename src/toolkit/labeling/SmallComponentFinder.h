// The small 8-connected components of a 1-bit image, without labeling the
// rest.
//
// Only components of at most maxCount pixels are wanted, and maxCount is
// small, so the pass never builds a component: it decides of every run of a
// wanted class whether its component is large or small.  It goes down the
// rows keeping the runs of the rows y - 1 .. y + maxCount in a ring (rows are
// scanned ahead, so every one is read as the image was before any rewrite),
// each run undecided, large or small.  A run of row y that touches a run of
// the same class in row y - 1 is large: every run above is decided, and a
// small one would have taken this run into its own component.  One walk of
// the row against the row above decides most runs so.  From a run still
// undecided the pass searches its component over the ring, counting pixels;
// the search gives up, marking what it visited large, as soon as the count
// passes maxCount, or a run it reaches touches a row above y or is large
// already.  A search that ends within maxCount pixels has seen the whole
// component (it cannot reach further than maxCount - 1 rows down): its runs
// are marked small and handed to the sink.  No merge forest and no component
// records; the cost follows the runs, plus a few short searches at the top
// of each component.
//
// The components, their classes and pixel counts are those of the labeling
// (CLabeling.h, same connectivity, both classes alike, nothing outside the
// image); they come in the order the pass finds them (by their top row).
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/labeling/RunSpan.h"

namespace vrx {

class SmallComponentSink {
public:
    virtual ~SmallComponentSink();
    // One component of class `value` and `count` pixels, made of `runCount`
    // runs.  The sink may rewrite the image rows of these runs: the finder
    // has scanned them and never reads them again.
    virtual void Take(uint32_t value, uint32_t count, const RunSpan* runs, size_t runCount) = 0;
};

class SmallComponentFinder {
public:
    // Stores the arguments; nothing is allocated.  image: row 0.
    SmallComponentFinder(uint32_t imageWidth, uint32_t imageHeight, size_t rowStride, const uint8_t* firstRow);

    // Bytes of the row ring for a limit of maxCount pixels: what a caller
    // weighs before choosing this pass for a large limit.
    size_t RingBytes(uint32_t maxCount) const;

    // Hands every component of a class in `classes` (CLabeling::kClassZero,
    // kClassOne or both) with at most maxCount pixels to *sink.  False, with
    // nothing handed on, for an image the labeling refuses (empty, wider than
    // kMaxLabelWidth, no pixels).  Exhausted memory raises std::bad_alloc.
    bool Find(SmallComponentSink* sink, uint32_t maxCount, uint32_t classes) const;

private:
    uint32_t width;
    uint32_t height;
    size_t stride;
    const uint8_t* image;
};

}  // namespace vrx
