// Heap blocks on Windows: small ones from the C++ heap, large ones from
// committed pages that are kept for reuse (KeptPages.h).
//
// The heap hands blocks from 64 KiB up to the virtual-memory system, and
// decommits the free end of its segments as smaller blocks go, so each page
// of a process call would fault its region records, run blocks, run-node
// blocks (24 KiB) and row tables in afresh.  A large block is therefore made
// of whole pages opening with a header that records their size; freed, its
// pages go to the table and serve the next large request they fit, as they
// were left: heap memory carries no promise of zeros.
#include <cstdint>
#include <new>

#include "platform/Platform.h"
#include "platform/KeptPages.h"

namespace vrx::platform {

namespace {

// Requests from this size on are large: the run-node blocks of the labeling
// are, while the small records and row lists stay with the heap.
constexpr size_t kLargeBlockBytes = size_t{16} << 10;
// A kept block serves a request down to this fraction of its size, so a
// small request does not take the block that a large one will want.
constexpr size_t kLargestFitRatio = 2;

// The caller's memory follows the header at an offset that keeps the pages'
// alignment for wide vector loads.
struct alignas(64) BlockHeader {
    size_t bytes;  // of the whole block, header included
};

}  // namespace

void* AllocateBlock(size_t bytes) noexcept {
    if (bytes < kLargeBlockBytes) return ::operator new(bytes, std::nothrow);
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    const size_t least = WholePages(bytes + sizeof(BlockHeader));
    if (least == 0) return nullptr;
    const size_t most = least > SIZE_MAX / kLargestFitRatio ? SIZE_MAX : least * kLargestFitRatio;
    size_t held = 0;
    void* pages = ModulePages().Take(least, most, held);
    if (pages == nullptr) {
        pages = CommitFreshPages(least);
        if (pages == nullptr) return nullptr;
        held = least;
    }
    auto* header = static_cast<BlockHeader*>(pages);
    header->bytes = held;
    return header + 1;
}

void ReleaseBlock(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kLargeBlockBytes) {
        ::operator delete(block);
        return;
    }
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (!ModulePages().Keep(header, header->bytes)) ReleaseToSystem(header, header->bytes);
}

}  // namespace vrx::platform
