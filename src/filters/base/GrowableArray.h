// An ordinary heap array of plain values that grows as values are appended.
//
// It grows by doubling its capacity into a new counted heap block; a growth
// that cannot be had leaves the old block, and so every value already
// appended, as it was.  Growths go through the allocation-fault hook, so
// tests can refuse one and see that nothing leaks.
// The region list of the page analysis is one: every traced outline, in
// tracing order.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "filters/base/RegionRecord.h"
#include "platform/CountedHeap.h"

namespace vrx {

template <typename T>
class GrowableArray {
public:
    GrowableArray() = default;
    ~GrowableArray() { Release(); }
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;

    // Appends a copy of `value`; false, with the array unchanged, when it
    // cannot grow.
    bool Append(const T& value) {
        if (count_ == capacity_ && !Grow()) return false;
        values_[count_++] = value;
        return true;
    }

    // Keeps the first `count` values.
    void Truncate(uint32_t count) {
        if (count < count_) count_ = count;
    }

    void Release() {
        CountedFree(values_, Bytes(capacity_));
        values_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    uint32_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T* data() const { return values_; }
    T& operator[](uint32_t i) const { return values_[i]; }
    T* begin() const { return values_; }
    T* end() const { return values_ + count_; }

private:
    static_assert(std::is_trivially_copyable_v<T>, "values move by copying their bytes");
    static constexpr uint32_t kFirstCapacity = 16;
    static constexpr uint32_t kMaxCapacity = UINT32_MAX / 2;

    static size_t Bytes(uint32_t count) { return static_cast<size_t>(count) * sizeof(T); }

    bool Grow() {
        if (capacity_ > kMaxCapacity) return false;
        const uint32_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
        void* grown = CountedAllocate(Bytes(capacity));
        if (grown == nullptr) return false;
        if (count_ != 0) std::memcpy(grown, values_, Bytes(count_));
        CountedFree(values_, Bytes(capacity_));
        values_ = static_cast<T*>(grown);
        capacity_ = capacity;
        return true;
    }

    T* values_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

using RegionList = GrowableArray<RegionRecord>;

}  // namespace vrx
