// Chain of pooled run nodes (see RunSpanList.h).
#include "toolkit/labeling/RunSpanList.h"

namespace vrx {

RunSpanList::RunSpanList(const RunSpanList& other) { AppendCopies(other); }

RunSpanList& RunSpanList::operator=(const RunSpanList& other) {
    if (this != &other) {
        RunSpanList copy(other);
        StealFrom(copy);
    }
    return *this;
}

void RunSpanList::AppendCopies(const RunSpanList& other) {
    if (other.empty()) return;
    if (!arena_) arena_ = MakeCountedShared<RunSpanArena>();
    for (const RunSpan& span : other) {
        uint32_t number = 0;
        RunSpanNode* node = arena_->NewNode(span, number);
        Link(number, node, 1);
    }
}

void RunSpanList::StealFrom(RunSpanList& other) noexcept {
    arena_ = std::move(other.arena_);
    head_ = other.head_;
    tail_ = other.tail_;
    size_ = other.size_;
    other.clear();
}

void RunSpanList::splice(const_iterator /*position: always end()*/, RunSpanList& other) {
    if (&other == this || other.empty()) return;
    if (!arena_) {
        // A list without nodes of its own takes over the other's chain and arena.
        StealFrom(other);
        return;
    }
    if (arena_ == other.arena_) {
        Link(other.head_, other.tail_, other.size_);
        other.clear();
        return;
    }
    AppendCopies(other);
    other.clear();
}

}  // namespace vrx
