// Work buffers: whole pages from the operating system, zero-filled.
//
// The pages of a released work buffer are kept (KeptPages.h) and serve the
// next work buffer of the same size, zeroed again: one pass of stores costs
// less than the system mapping and zeroing every page afresh on its first
// touch, and a handle's next page of the same size asks for the same sizes.
#include <cstring>

#include "platform/KeptPages.h"
#include "platform/Platform.h"

namespace vrx::platform {

void* CommitPages(size_t bytes) {
    const size_t whole = WholePages(bytes);
    if (whole == 0) return nullptr;
    size_t held = 0;
    void* pages = ModulePages().Take(whole, whole, held);
    if (pages == nullptr) return CommitFreshPages(whole);
    std::memset(pages, 0, held);
    return pages;
}

void ReleasePages(void* pages, size_t bytes) {
    if (pages == nullptr) return;
    const size_t whole = WholePages(bytes);
    if (whole == 0 || !ModulePages().Keep(pages, whole)) ReleaseToSystem(pages, whole);
}

}  // namespace vrx::platform
