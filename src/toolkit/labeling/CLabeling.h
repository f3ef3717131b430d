// Run-based 8-connected labeling of two-class images.
//
// One pass from the top row down: each row is cut into runs of equal class
// (ScanRow, the only format-dependent step), and each run joins the frame of
// a touching run of the same class in the row above, or starts a new frame
// (ConnectRow).  A run that touches runs of two different frames merges them
// on the spot: the frame of the current row absorbs the one above.  Which
// frame a run of the row above belongs to is found through a union-find
// forest over the runs of the two rows (RunSet.h), so a merge rewrites no
// owner entries and a row costs its runs, however many merges it holds.
// Every frame carries its own runs, so older rows are never revisited and no
// label image is needed.
//
// Runs of row y: [s, e) touches [ps, pe) of row y - 1 exactly when ps <= e
// and pe >= s (8-connectivity, both classes).
//
// Frames are delivered in pack order: a new frame at the end, a reused frame
// in the place of the retired one it replaces; or, sorted, by top-left corner
// with ties in pack order.  Within a frame, runs come in the order they were
// attached, an absorbed frame's runs as one block.
//
// Images are at most kMaxLabelWidth (65535) pixels wide; width and height are at least 1 and
// an area lies inside the image with top <= bottom and left <= right.  Other
// images and areas are refused (the label operations return false) rather
// than read out of bounds.  Exhausted memory for run nodes or results raises
// std::bad_alloc to the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/labeling/CFramePack.h"
#include "toolkit/labeling/CRunList.h"
#include "toolkit/labeling/TImgRect.h"
#include "toolkit/labeling/TResultVector.h"

namespace vrx {

class CLabeling {
public:
    using Frame = TImgRect<unsigned int>;

    // Stores the arguments; nothing is allocated.  image: row 0, only read.
    CLabeling(uint32_t imageWidth, uint32_t imageHeight, size_t rowStride,
              const uint8_t* firstRow);
    virtual ~CLabeling();

    // Labels `area` (the whole image when null) and hands every live frame to
    // large[value] when its count > threshold, else to small[value].  The
    // four vectors are emptied first.  sort: deliver by top-left corner.
    // False (and all four vectors empty) only when the pass failed.
    virtual bool LabelSplit(CFrameSink* const large[2], CFrameSink* const small[2], bool sort,
                            uint32_t threshold, const Frame* area) const;
    // Labels `area` (whole image when null) and delivers in *out, emptied
    // first, the live frames of either class with count <= maxCount.
    // False (and *out empty) only when the pass failed.
    virtual bool LabelSmall(CFrameSink* out, bool sort, uint32_t maxCount,
                            const Frame* area) const;
    // LabelSmall's components of the classes in `classes` (kClassZero,
    // kClassOne or both), in the order the pass leaves them behind, each
    // handed to *out (emptied first) as soon as no later row can add to it:
    // a component is delivered once the row below its bottom is connected,
    // and the pass never reads a row again once it has scanned the next
    // one, so a sink may rewrite the rows of the records it has been given
    // (a speck removal flips them as they come).  A component of one class
    // does not depend on the other class, so a pass for one class connects
    // only its runs.  Finished frames are reused, so the pack stays as small
    // as one row's components.  False (and *out empty) only when the pass
    // failed.
    static constexpr uint32_t kClassZero = 1;
    static constexpr uint32_t kClassOne = 2;
    static constexpr uint32_t kBothClasses = kClassZero | kClassOne;
    virtual bool LabelSmallInPassing(CFrameSink* out, uint32_t maxCount, uint32_t classes,
                                     const Frame* area) const;
    // The row pass over `area` (whole image when null); leaves the frames
    // in pack.  False when ConnectRow fails, and (pack empty) for an empty
    // or over-wide image or an area that is empty or leaves the image.
    virtual bool LabelFrames(CFramePack* pack, const Frame* area) const;
    // Cuts columns left..right of `row` into runs (see CRunList); returns
    // the number of edge entries written.
    virtual uint32_t ScanRow(const uint8_t* row, int32_t left, int32_t right,
                             CRunList* runs) const = 0;
    // Attaches the runs of `current` (row y) to the frames of `previous`
    // (row y - 1), merging and creating frames; afterwards current->owners
    // names the live frame of each of its runs, while the owners of
    // `previous` are left as they were (they may name absorbed frames).
    // False when no frame can be had for a new component.
    virtual bool ConnectRow(CFramePack* pack, CRunList* previous, CRunList* current,
                            uint32_t y) const;
    // Top 0, bottom height - 1, left 0, right width - 1, nothing else.
    virtual Frame WholeRect() const;
    // image + stride * y, formed in 64 bits.
    virtual const uint8_t* RowAddress(uint32_t y) const;

protected:
    // The row pass of LabelFrames over `area`, each row joined to the one
    // above by connect(above, row, y); afterRow(above, row) runs once each
    // row is connected, before the next is scanned.
    template <typename Connect, typename AfterRow>
    bool PassRows(CFramePack* pack, const Frame& area, Connect connect, AfterRow afterRow) const;
    // LabelSmallInPassing over runs of both classes (Stride 1) or of class
    // `only` (Stride 2).
    template <int32_t Stride>
    bool SmallInPassing(CFrameSink* out, uint32_t maxCount, uint32_t only, const Frame* area) const;

    uint32_t width;
    uint32_t height;
    size_t stride;
    const uint8_t* image;
};

}  // namespace vrx
