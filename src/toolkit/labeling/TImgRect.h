// A frame: the bounds, class, pixel count and runs of a connected component.
//
// The labeling builds one frame per component and grows it run by run; when
// two frames turn out to be one component, Merge absorbs one into the other.
// A frame used as a plain rectangle (an area to label) has value, count and
// next zero and no runs.  A retired frame of a frame pack has left 65535 and
// right 0, so left > right.  Frames are ordered by their top-left corner.
#pragma once

#include <cstdint>

#include "toolkit/labeling/RunSpanList.h"

namespace vrx {

template <typename T>
class TImgRect {
public:
    TImgRect() = default;
    TImgRect(const TImgRect&) = default;             // deep copy of runs
    TImgRect& operator=(const TImgRect&) = default;
    TImgRect(TImgRect&&) noexcept = default;
    TImgRect& operator=(TImgRect&&) noexcept = default;
    virtual ~TImgRect() = default;

    virtual uint32_t Width() const { return right - left + 1; }
    virtual uint32_t Height() const { return bottom - top + 1; }

    // Absorbs `other` (a different frame): widens the bounds to cover it,
    // adds its count and moves its runs, in order, to the end of ours
    // (relinked, not copied; other.runs is left empty).  True when a bound
    // changed.
    virtual bool Merge(TImgRect& other) {
        bool widened = false;
        if (other.left < left) left = other.left, widened = true;
        if (other.top < top) top = other.top, widened = true;
        if (other.right > right) right = other.right, widened = true;
        if (other.bottom > bottom) bottom = other.bottom, widened = true;
        count += other.count;
        runs.splice(runs.end(), other.runs);
        return widened;
    }

    T top = 0;     // first row (inclusive)
    T bottom = 0;  // last row (inclusive)
    T left = 0;    // first column (inclusive)
    T right = 0;   // last column (inclusive)
    uint32_t value = 0;  // pixel class, 0 or 1
    uint32_t count = 0;  // pixels of the component
    TImgRect* next = nullptr;  // free-chain link in a frame pack; null when live
    RunSpanList runs;          // in the order they were attached
};

// The top-left order: by top, then by left (unsigned).
template <typename T>
bool operator<(const TImgRect<T>& a, const TImgRect<T>& b) {
    return a.top < b.top || (a.top == b.top && a.left < b.left);
}

}  // namespace vrx
