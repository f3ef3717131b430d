// Heap memory of a process call, counted by the allocation-fault hook.
//
// Variable-sized data (region vectors, queues, run and frame blocks) comes
// from the ordinary heap through CountedAllocate, which the hook can refuse
// and which keeps the live count.  Containers take CountedAllocator; fixed
// arrays are CountedArray.  Both throw std::bad_alloc when memory cannot be
// had, as the standard containers do; a filter's process call catches it
// once and returns kOutOfMemory, so the failure surfaces like a work buffer
// that cannot be had.
#pragma once

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/AllocationFault.h"
#include "platform/Platform.h"

namespace vrx {

// `bytes` of heap memory, or null when the hook refuses or the heap is
// exhausted.
inline void* CountedAllocate(size_t bytes) noexcept {
    if (platform::ConsumeAllocationFault()) return nullptr;
    void* block = platform::AllocateBlock(bytes);
    if (block != nullptr) platform::CountAllocationMade();
    return block;
}

// Gives back a block of CountedAllocate; `bytes` is the size asked for.
inline void CountedFree(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    platform::ReleaseBlock(block, bytes);
    platform::CountAllocationFreed();
}

template <class T>
struct CountedAllocator {
    using value_type = T;
    CountedAllocator() noexcept = default;
    template <class U>
    CountedAllocator(const CountedAllocator<U>&) noexcept {}  // NOLINT: rebinding

    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* block = CountedAllocate(n * sizeof(T));
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) noexcept { CountedFree(block, n * sizeof(T)); }

    template <class U>
    bool operator==(const CountedAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const CountedAllocator<U>&) const noexcept { return false; }
};

template <class T>
using CountedVector = std::vector<T, CountedAllocator<T>>;
template <class T>
using CountedDeque = std::deque<T, CountedAllocator<T>>;
template <class T>
using CountedList = std::list<T, CountedAllocator<T>>;

template <class T, class... Args>
std::shared_ptr<T> MakeCountedShared(Args&&... args) {
    return std::allocate_shared<T>(CountedAllocator<T>(), std::forward<Args>(args)...);
}

// A fixed array of `size` elements, default-initialised (plain data is left
// as it is) or value-initialised (zeroed).
template <class T>
class CountedArray {
public:
    CountedArray() = default;
    enum Init { kDefault, kZeroed };
    explicit CountedArray(size_t size, Init init = kDefault) : data_(CountedAllocator<T>().allocate(size)), size_(size) {
        if (init == kZeroed)
            std::uninitialized_value_construct_n(data_, size);
        else
            std::uninitialized_default_construct_n(data_, size);
    }
    ~CountedArray() { reset(); }
    CountedArray(const CountedArray&) = delete;
    CountedArray& operator=(const CountedArray&) = delete;
    CountedArray(CountedArray&& other) noexcept { swap(other); }
    CountedArray& operator=(CountedArray&& other) noexcept {
        if (this != &other) {
            reset();
            swap(other);
        }
        return *this;
    }

    void reset() noexcept {
        if (data_ == nullptr) return;
        std::destroy_n(data_, size_);
        CountedAllocator<T>().deallocate(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    T* get() const { return data_; }
    size_t size() const { return size_; }
    T& operator[](size_t i) const { return data_[i]; }

private:
    void swap(CountedArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }
    T* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace vrx
