// The module's table of kept pages (see KeptPages.h): a fixed array searched
// from the start until a block of exactly the size asked for turns up (no
// block fits better), else from end to end.  The same sizes recur page after
// page, so most searches end early; a whole search of a thousand entries
// costs less than one page fault.
#include "platform/KeptPages.h"

#include <cstdint>

namespace vrx::platform {

namespace {

// Constant-initialised, so it is ready before any constructor of the module
// runs; destroyed when the module is unloaded.
KeptPages g_modulePages;

}  // namespace

// Holds a table's lock for its lifetime.
class TableLock {
public:
#if defined(_WIN32)
    explicit TableLock(KeptPages& table) : lock_(table.lock_) { AcquireSRWLockExclusive(&lock_); }
    ~TableLock() { ReleaseSRWLockExclusive(&lock_); }
#else
    explicit TableLock(KeptPages& table) : lock_(table.lock_) { lock_.lock(); }
    ~TableLock() { lock_.unlock(); }
#endif
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    decltype(KeptPages::lock_)& lock_;
};

KeptPages::~KeptPages() {
    const TableLock hold(*this);
    for (size_t i = 0; i < count_; ++i) ReleaseToSystem(blocks_[i].pages, blocks_[i].bytes);
    count_ = 0;
    keptBytes_ = 0;
    closed_ = true;
}

void* KeptPages::Take(size_t least, size_t most, size_t& bytes) {
    const TableLock hold(*this);
    size_t best = count_;
    for (size_t i = 0; i < count_; ++i) {
        const size_t held = blocks_[i].bytes;
        if (held < least || held > most) continue;
        if (best == count_ || held < blocks_[best].bytes) best = i;
        if (held == least) break;  // no block fits better
    }
    if (best == count_) return nullptr;
    const Block taken = blocks_[best];
    blocks_[best] = blocks_[--count_];
    keptBytes_ -= taken.bytes;
    bytes = taken.bytes;
    return taken.pages;
}

bool KeptPages::Keep(void* pages, size_t bytes) {
    const TableLock hold(*this);
    if (closed_ || count_ == kMaxBlocks || bytes > kMaxBytes - keptBytes_) return false;
    blocks_[count_++] = Block{pages, bytes};
    keptBytes_ += bytes;
    return true;
}

KeptPages& ModulePages() { return g_modulePages; }

size_t WholePages(size_t bytes) {
    if (bytes > SIZE_MAX - (kPageBytes - 1)) return 0;
    return (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
}

}  // namespace vrx::platform
