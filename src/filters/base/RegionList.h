// The list of every traced region outline, in tracing order.
//
// An ordinary heap array of plain records.  It grows by doubling its
// capacity; a growth that cannot be had leaves the block, and so every
// record already appended, as it was.  The platform's allocation-fault
// countdown also counts growths, so tests can refuse one.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "filters/base/RegionRecord.h"
#include "platform/AllocationFault.h"

namespace vrx {

class RegionList {
public:
    RegionList() = default;
    ~RegionList() { Release(); }
    RegionList(const RegionList&) = delete;
    RegionList& operator=(const RegionList&) = delete;

    // Appends a copy of `record`; false, with the list unchanged, when the
    // list cannot grow.
    bool Append(const RegionRecord& record) {
        if (count_ == capacity_ && !Grow()) return false;
        records_[count_++] = record;
        return true;
    }

    void Release() {
        std::free(records_);
        records_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    uint32_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    RegionRecord* data() const { return records_; }
    RegionRecord& operator[](uint32_t i) const { return records_[i]; }
    RegionRecord* begin() const { return records_; }
    RegionRecord* end() const { return records_ + count_; }

private:
    static_assert(std::is_trivially_copyable_v<RegionRecord>, "records move by realloc");
    static constexpr uint32_t kFirstCapacity = 16;
    static constexpr uint32_t kMaxCapacity = UINT32_MAX / 2;

    bool Grow() {
        if (capacity_ > kMaxCapacity) return false;
        const uint32_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
        if (platform::ConsumeAllocationFault()) return false;
        void* grown = std::realloc(records_, static_cast<size_t>(capacity) * sizeof(RegionRecord));
        if (grown == nullptr) return false;
        records_ = static_cast<RegionRecord*>(grown);
        capacity_ = capacity;
        return true;
    }

    RegionRecord* records_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace vrx
