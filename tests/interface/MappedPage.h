// A caller's page in memory mapped so that any access outside its pixels
// faults: the address range is reserved without access, and only the memory
// pages holding some row's pixels are made readable and writable.  The last
// row's pixels end exactly where an inaccessible page begins, and rows may
// lie any number of bytes apart (even 2^32 or more), since the bytes between
// them are never backed.  Linux only.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace callertest {

class MappedPage {
public:
    MappedPage(uint32_t rows, size_t rowBytes, size_t pixelBytes) : rows_(rows), rowBytes_(rowBytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t span = static_cast<size_t>(rows - 1) * rowBytes + pixelBytes;
        const size_t spanPages = (span + page - 1) / page * page;
        reserved_ = spanPages + 2 * page;  // an inaccessible page on either side
        void* base = mmap(nullptr, reserved_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return;
        reservation_ = static_cast<uint8_t*>(base);
        pixels_ = reservation_ + page + spanPages - span;
        for (uint32_t y = 0; y < rows; ++y) {
            const uintptr_t first = reinterpret_cast<uintptr_t>(Row(y)) / page * page;
            const uintptr_t end = (reinterpret_cast<uintptr_t>(Row(y)) + pixelBytes + page - 1) / page * page;
            if (mprotect(reinterpret_cast<void*>(first), end - first, PROT_READ | PROT_WRITE) != 0) {
                pixels_ = nullptr;
                return;
            }
        }
    }
    ~MappedPage() {
        if (reservation_ != nullptr) munmap(reservation_, reserved_);
    }
    MappedPage(const MappedPage&) = delete;
    MappedPage& operator=(const MappedPage&) = delete;

    bool Ready() const { return pixels_ != nullptr; }
    uint8_t* Pixels() const { return pixels_; }
    uint8_t* Row(uint32_t y) const { return pixels_ + static_cast<size_t>(y) * rowBytes_; }

private:
    uint32_t rows_;
    size_t rowBytes_;
    uint8_t* reservation_ = nullptr;
    size_t reserved_ = 0;
    uint8_t* pixels_ = nullptr;
};

}  // namespace callertest
