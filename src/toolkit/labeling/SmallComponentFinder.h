// The small 8-connected components of a 1-bit image, without labeling the
// rest.
//
// Only components of at most maxCount pixels are wanted, and maxCount is
// small, so the pass never builds a component: it finds the few runs from
// which a small component could start and searches from those alone.  It
// goes down the rows keeping rows y - 1 .. y + maxCount in a ring as words
// of 64 columns per class (rows are read ahead, so every one is read as the
// image was before any rewrite).  A component is searched from its top row
// only: a run of row y that touches a run of its class in row y - 1 belongs
// to a component that started above, and those runs are found for a whole
// word at once (the columns touching the row above seed a fill through
// their runs by one addition).  From each remaining run the component is
// followed downwards, counting pixels, and given up as soon as the count
// passes maxCount or it reaches a row above its top.  A search that ends
// within maxCount pixels has seen the whole component: it is handed to the
// sink.  Up to 31 pixels the search fills a window of one word per
// row, which a small component cannot leave (it lies within maxCount - w
// columns of a top run of w columns and within maxCount rows); above, it
// follows runs, marking them decided.  No merge forest and no component
// records; the cost follows the words of the page and the top runs.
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
