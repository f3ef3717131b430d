// Work buffers: page-sized blocks of committed virtual memory.
//
// A WorkBuffer<T> owns `count` zero-filled elements of T obtained from the
// platform layer and gives them back when it is reset or destroyed; Reuse
// keeps a block of the right size for the next page instead.  A
// request of zero elements is refused like an exhausted allocation, so a page
// of zero width or height never reaches a filter stage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/AllocationFault.h"
#include "platform/Platform.h"

namespace vrx {

template <typename T>
class WorkBuffer {
public:
    WorkBuffer() = default;
    ~WorkBuffer() { Reset(); }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    WorkBuffer(WorkBuffer&& other) noexcept { Swap(other); }
    WorkBuffer& operator=(WorkBuffer&& other) noexcept {
        if (this != &other) {
            Reset();
            Swap(other);
        }
        return *this;
    }

    // Replaces the held block with `count` zeroed elements; false (and
    // nothing held) when the block cannot be had.
    bool Allocate(size_t count) {
        Reset();
        if (count == 0 || count > std::numeric_limits<size_t>::max() / sizeof(T)) return false;
        if (platform::ConsumeAllocationFault()) return false;
        void* pages = platform::CommitPages(count * sizeof(T));
        if (pages == nullptr) return false;
        platform::CountAllocationMade();
        data_ = static_cast<T*>(pages);
        count_ = count;
        return true;
    }

    // Holds `count` elements, keeping the held block when it has exactly
    // that many: a handle's next page of the same size then maps no fresh
    // zero pages.  A kept block holds what its last user wrote, so this is
    // for callers that write every element before they read it.  False (and
    // nothing held) as for Allocate.
    bool Reuse(size_t count) {
        if (data_ != nullptr && count == count_) return true;
        return Allocate(count);
    }

    void Reset() {
        if (data_ != nullptr) {
            platform::ReleasePages(data_, count_ * sizeof(T));
            platform::CountAllocationFreed();
        }
        data_ = nullptr;
        count_ = 0;
    }

    T* get() const { return data_; }
    size_t size() const { return count_; }
    explicit operator bool() const { return data_ != nullptr; }
    T& operator[](size_t i) const { return data_[i]; }

private:
    void Swap(WorkBuffer& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
    }

    T* data_ = nullptr;
    size_t count_ = 0;
};

}  // namespace vrx
