// Committed pages kept after release for the next request of their size.
//
// Pages given back to the virtual-memory system are mapped afresh by the
// next request: one page fault for every page on its first touch, and the
// system zeroes each one.  A process call takes and gives back the same large
// blocks page after page, so the pages of a released block are kept here
// instead, up to a bound on their count and bytes, and handed to the next
// request they fit.  Distinct handles may run on different threads, so the
// table is guarded by a lock, taken once for every large block, never for
// small ones.  The table must be ready before any constructor runs, so the
// lock is one whose initial state is a constant: a slim reader-writer lock
// on Windows (where the C++ mutex of the toolchain has none), the C++ mutex
// elsewhere.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <mutex>
#endif

namespace vrx::platform {

// Memory is committed in pages of this size.
constexpr size_t kPageBytes = size_t{4} << 10;

class KeptPages {
public:
    // What the table keeps at most: the large blocks of an A4 page at 300 dpi
    // (a few hundred run-node blocks among them).
    static constexpr size_t kMaxBlocks = 1024;
    static constexpr size_t kMaxBytes = size_t{64} << 20;

    constexpr KeptPages() = default;
    KeptPages(const KeptPages&) = delete;
    KeptPages& operator=(const KeptPages&) = delete;
    // Gives every kept block back to the system; blocks released later are
    // given back at once.
    ~KeptPages();

    // The smallest kept block of `least` to `most` bytes, taken out of the
    // table, with its size in `bytes`; null when none fits.
    void* Take(size_t least, size_t most, size_t& bytes);

    // Keeps `pages`, `bytes` long; false (and nothing kept) when the table is
    // full, so that the caller gives them back.
    bool Keep(void* pages, size_t bytes);

private:
    struct Block {
        void* pages;
        size_t bytes;
    };

#if defined(_WIN32)
    SRWLOCK lock_ = SRWLOCK_INIT;
#else
    std::mutex lock_;
#endif
    friend class TableLock;
    Block blocks_[kMaxBlocks] = {};
    size_t count_ = 0;
    size_t keptBytes_ = 0;
    bool closed_ = false;
};

// The table of this module.
KeptPages& ModulePages();

// `bytes` rounded up to whole pages; 0 when that overflows.
size_t WholePages(size_t bytes);

// The operating system's side, one implementation per system: fresh
// committed read-write pages, zero-filled, or null; and `pages`, `bytes`
// long, given back to the system.
void* CommitFreshPages(size_t bytes);
void ReleaseToSystem(void* pages, size_t bytes);

}  // namespace vrx::platform
