// A region of the HD binarization: a labeled component's frame plus the
// working fields of the region tree.
//
// The labeling delivers regions into vectors of these (TResultVector),
// held by value, the extra fields at their initial values (no threshold, no
// mean, no parent, no children); the region-tree stages give them their
// meaning.  Copies copy every field, `next` included; runs are deep-copied,
// the children are the same regions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "toolkit/labeling/TImgRect.h"
#include "toolkit/labeling/TResultVector.h"

namespace vrx {

constexpr uint32_t kNoThreshold = 0xFFFFFFFF;  // threshold / mean not known
constexpr uint32_t kNoMean = 0xFFFFFFFF;

// The regions that a region encloses, linked through the children
// themselves (their `nextSibling`): nesting gives a region at most one
// parent, and the absorption of varied regions takes a child out of one
// list before it puts it into another, so a region is in at most one list
// at a time and the tree needs no list nodes of its own.  Copies share the
// children's links; only the list that holds a child may change it.
template <class Region>
class ChildList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Region*;
        using difference_type = std::ptrdiff_t;
        using pointer = Region* const*;
        using reference = Region* const&;

        iterator() = default;
        reference operator*() const { return at_; }
        iterator& operator++() {
            before_ = at_;
            at_ = at_->nextSibling;
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }
        friend bool operator!=(const iterator& a, const iterator& b) { return a.at_ != b.at_; }

    private:
        friend class ChildList;
        iterator(Region* before, Region* at) : before_(before), at_(at) {}
        Region* before_ = nullptr;  // the child before at_, null at the front
        Region* at_ = nullptr;
    };
    using const_iterator = iterator;

    ChildList() = default;
    ChildList(std::initializer_list<Region*> children) { *this = children; }
    ChildList& operator=(std::initializer_list<Region*> children) {
        first_ = last_ = nullptr;
        for (Region* child : children) push_back(child);
        return *this;
    }

    bool empty() const { return first_ == nullptr; }
    size_t size() const {
        size_t n = 0;
        for (const Region* c = first_; c != nullptr; c = c->nextSibling) ++n;
        return n;
    }
    Region* front() const { return first_; }
    iterator begin() const { return iterator(nullptr, first_); }
    iterator end() const { return iterator(); }

    void push_back(Region* child) {
        child->nextSibling = nullptr;
        if (last_ != nullptr)
            last_->nextSibling = child;
        else
            first_ = child;
        last_ = child;
    }
    // Takes the child at `it` out of the list; the iterator to the one after it.
    iterator erase(iterator it) {
        Region* after = it.at_->nextSibling;
        if (it.before_ != nullptr)
            it.before_->nextSibling = after;
        else
            first_ = after;
        if (last_ == it.at_) last_ = it.before_;
        it.at_->nextSibling = nullptr;
        return iterator(it.before_, after);
    }

private:
    Region* first_ = nullptr;
    Region* last_ = nullptr;
};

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
    TImgRectPlus* parent = nullptr;     // enclosing region of the other class
    ChildList<TImgRectPlus> children;    // regions this one encloses
    TImgRectPlus* nextSibling = nullptr;  // the next child in the list that holds it
};

}  // namespace vrx
