// Committed pages kept after release for the next request of their size.
//
// Windows gives every large block straight back to the virtual-memory
// system when it is freed, and the next block of that size is mapped afresh:
// one page fault for every 4 KiB page on its first touch.  A process call
// takes and gives back the same large blocks page after page, so the pages
// of a released block are kept here instead, up to a bound on their count
// and bytes, and handed to the next request they fit.  Distinct handles may
// run on different threads, so the table is guarded by a slim reader-writer
// lock; it is taken once for every large block, never for small ones.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstddef>

namespace vrx::platform {

// Memory is committed in pages of this size.
constexpr size_t kPageBytes = size_t{4} << 10;

class KeptPages {
public:
    // What the table keeps at most: the large blocks of an A4 page at 300 dpi.
    static constexpr size_t kMaxBlocks = 128;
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

    SRWLOCK lock_ = SRWLOCK_INIT;
    Block blocks_[kMaxBlocks] = {};
    size_t count_ = 0;
    size_t keptBytes_ = 0;
    bool closed_ = false;
};

// The table of this module.
KeptPages& ModulePages();

// `bytes` rounded up to whole pages; 0 when that overflows.
size_t WholePages(size_t bytes);

// Fresh committed read-write pages, zero-filled, or null.
void* CommitFreshPages(size_t bytes);

// Gives `pages` back to the system.
void ReleaseToSystem(void* pages);

}  // namespace vrx::platform
