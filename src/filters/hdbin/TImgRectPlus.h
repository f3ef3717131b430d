// A region of the HD binarization: a labeled component's frame plus the
// working fields of the region tree.
//
// The labeling delivers regions into vectors of these (TResultVector),
// held by value, the extra fields at their initial values (no threshold, no
// mean, no parent, no children); the region-tree stages give them their
// meaning.  Copies copy every field, `next` included; runs are deep-copied,
// children pointers are copied as pointers.
#pragma once

#include <cstdint>

#include "platform/CountedHeap.h"
#include "toolkit/labeling/TImgRect.h"
#include "toolkit/labeling/TResultVector.h"

namespace vrx {

constexpr uint32_t kNoThreshold = 0xFFFFFFFF;  // threshold / mean not known
constexpr uint32_t kNoMean = 0xFFFFFFFF;

template <typename T>
class TImgRectPlus : public TImgRect<T> {
public:
    TImgRectPlus() = default;
    // The base frame's fields (runs copied) with initial extra fields.
    explicit TImgRectPlus(const TImgRect<T>& base) : TImgRect<T>(base) {}
    TImgRectPlus(const TImgRectPlus&) = default;
    TImgRectPlus& operator=(const TImgRectPlus&) = default;
    TImgRectPlus(TImgRectPlus&&) noexcept = default;
    TImgRectPlus& operator=(TImgRectPlus&&) noexcept = default;
    ~TImgRectPlus() override = default;

    uint32_t index = 0;    // position in its result vector
    uint32_t samples = 0;  // samples in the component's histogram
    uint32_t threshold = kNoThreshold;
    uint32_t mean = kNoMean;
    uint8_t isVaried = 0;
    uint8_t isSmall = 0;
    TImgRectPlus* parent = nullptr;      // enclosing region of the other class
    CountedList<TImgRectPlus*> children;  // regions this one encloses
};

}  // namespace vrx
