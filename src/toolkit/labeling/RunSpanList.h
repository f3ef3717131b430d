// The runs of one component: a singly linked chain of pooled nodes.
//
// Frames keep their runs in the order they were attached, and a merge of two
// frames appends the absorbed frame's runs as one block.  The chain keeps a
// tail pointer, so both appending a run and appending a whole other list are
// constant time.  Nodes live in a RunSpanArena shared (by reference count)
// by all lists of one labeling pass; lists that share an arena splice by
// relinking, a list from another arena is copied in; a list that has no
// arena yet (default-constructed, never filled) takes over the other list's
// chain and arena.  A copied list gets an arena of its own.
//
// The interface is the part of std::list<RunSpan> that the labeling and its
// users need: iteration (runs by value), size, front/back, push_back,
// clear, and splice of a whole list at the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

#include "toolkit/labeling/RunSpan.h"
#include "toolkit/labeling/RunSpanArena.h"

namespace vrx {

class RunSpanList {
public:
    // Runs are handed out by value: a node keeps its columns in 16 bits.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = RunSpan;
        using difference_type = std::ptrdiff_t;
        using reference = RunSpan;
        struct pointer {
            RunSpan span;
            const RunSpan* operator->() const { return &span; }
        };

        Iterator() = default;
        Iterator(const RunSpanArena* arena, const RunSpanNode* node, uint32_t number)
            : arena_(arena), node_(node), number_(number) {}

        RunSpan operator*() const { return node_->Span(); }
        pointer operator->() const { return pointer{node_->Span()}; }
        // The node's number in its arena.
        uint32_t Number() const { return number_; }
        Iterator& operator++() {
            number_ = node_->next;
            node_ = number_ == kNoRunNode ? nullptr : arena_->At(number_);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.node_ == b.node_; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.node_ != b.node_; }

    private:
        const RunSpanArena* arena_ = nullptr;
        const RunSpanNode* node_ = nullptr;
        uint32_t number_ = kNoRunNode;
    };

    using value_type = RunSpan;
    using size_type = size_t;
    using iterator = Iterator;
    using const_iterator = Iterator;

    RunSpanList() noexcept = default;
    // An empty list whose nodes will come from `arena`.
    explicit RunSpanList(std::shared_ptr<RunSpanArena> arena) noexcept : arena_(std::move(arena)) {}
    RunSpanList(const RunSpanList& other);
    RunSpanList& operator=(const RunSpanList& other);
    RunSpanList(RunSpanList&& other) noexcept { StealFrom(other); }
    RunSpanList& operator=(RunSpanList&& other) noexcept {
        if (this != &other) StealFrom(other);
        return *this;
    }
    ~RunSpanList() = default;

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    RunSpan front() const { return arena_->At(head_)->Span(); }
    RunSpan back() const { return tail_->Span(); }

    // The arena that holds the nodes (null while the list never had one),
    // for passes that walk the arena rather than the list.
    const RunSpanArena* Arena() const { return arena_.get(); }

    const_iterator begin() const {
        return empty() ? const_iterator() : const_iterator(arena_.get(), arena_->At(head_), head_);
    }
    const_iterator end() const { return const_iterator(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Appends one run (columns below 65536); throws std::bad_alloc when
    // memory is exhausted.
    void push_back(const RunSpan& span) {
        if (!arena_) arena_ = MakeCountedShared<RunSpanArena>();
        uint32_t number = 0;
        RunSpanNode* node = arena_->NewNode(span, number);
        Link(number, node, 1);
    }

    // Moves every run of `other` to the end of this list, keeping their order;
    // `other` is left empty.  Only position end() is supported.
    void splice(const_iterator position, RunSpanList& other);
    void splice(const_iterator position, RunSpanList&& other) { splice(position, other); }

    // Forgets every run (their nodes go with the arena).
    void clear() noexcept {
        head_ = kNoRunNode;
        tail_ = nullptr;
        size_ = 0;
    }

private:
    // Appends the chain from node number `first` to node `last`, `count` nodes.
    void Link(uint32_t first, RunSpanNode* last, uint32_t count) {
        if (tail_ != nullptr)
            tail_->next = first;
        else
            head_ = first;
        tail_ = last;
        size_ += count;
    }
    void AppendCopies(const RunSpanList& other);
    void StealFrom(RunSpanList& other) noexcept;

    std::shared_ptr<RunSpanArena> arena_;
    RunSpanNode* tail_ = nullptr;
    uint32_t head_ = kNoRunNode;  // number of the first node
    uint32_t size_ = 0;           // at most the arena's node numbers
};

inline bool operator==(const RunSpanList& a, const RunSpanList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace vrx
