// POSIX implementation of the platform layer: the module path comes from the
// dynamic linker's record of the object that holds this code, work buffers
// are anonymous private mappings (zero-filled by the kernel).
#include <dlfcn.h>
#include <sys/mman.h>

#include "platform/Platform.h"

namespace vrx::platform {

namespace {
// Any address inside this module identifies it to the dynamic linker.
void ModuleAnchor() {}
}  // namespace

bool PathBesideLibrary(const char* fileName, char (&out)[kMaxPathChars]) {
    out[0] = '\0';
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) == 0 || info.dli_fname == nullptr)
        return false;
    return JoinBesideModule(info.dli_fname, fileName, out);
}

void* CommitPages(size_t bytes) {
    if (bytes == 0) return nullptr;
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    // Page-sized blocks are touched once each; with huge pages a plane costs
    // a few dozen faults instead of thousands.  Only a hint: it may be refused.
    constexpr size_t kHugePageBytes = size_t{2} << 20;
    if (bytes >= kHugePageBytes) madvise(pages, bytes, MADV_HUGEPAGE);
    return pages;
}

void ReleasePages(void* pages, size_t bytes) {
    if (pages != nullptr) munmap(pages, bytes);
}

}  // namespace vrx::platform
