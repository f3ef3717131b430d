// POSIX implementation of the platform layer: the module path comes from the
// dynamic linker's record of the object that holds this code, work buffers
// are anonymous private mappings (zero-filled by the kernel; kept for reuse
// by WorkPages.cpp), and heap blocks
// come from the C++ heap, whose allocator keeps freed memory for reuse.
//
// The dynamic linker records a module's path as it was given: a library
// loaded as "./libTqVRX.so" or found through a relative search path has a
// relative name, which after a change of the working folder would name
// another place.  The path is therefore made absolute once, when the module
// is loaded, against the working folder of that moment.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "platform/KeptPages.h"
#include "platform/Platform.h"

namespace vrx::platform {

namespace {
// Any address inside this module identifies it to the dynamic linker.
void ModuleAnchor() {}

// The module's absolute path, or empty when it was unknown or longer than
// the path budget at load time.
char g_modulePath[kMaxPathChars] = {};

// Writes the absolute form of `path` into `out`; false when the working
// folder is unknown or the result does not fit.
bool MakeAbsolute(const char* path, char (&out)[kMaxPathChars]) {
    const size_t length = std::strlen(path);
    if (path[0] == '/') {
        if (length + 1 > kMaxPathChars) return false;
        std::memcpy(out, path, length + 1);
        return true;
    }
    if (getcwd(out, kMaxPathChars) == nullptr) return false;
    const size_t folder = std::strlen(out);
    if (folder + 1 + length + 1 > kMaxPathChars) return false;
    out[folder] = '/';
    std::memcpy(out + folder + 1, path, length + 1);
    return true;
}

__attribute__((constructor)) void ResolveModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) == 0 || info.dli_fname == nullptr ||
        info.dli_fname[0] == '\0')
        return;
    if (!MakeAbsolute(info.dli_fname, g_modulePath)) g_modulePath[0] = '\0';
}
}  // namespace

bool PathBesideLibrary(const char* fileName, char (&out)[kMaxPathChars]) {
    out[0] = '\0';
    if (g_modulePath[0] == '\0') return false;
    return JoinBesideModule(g_modulePath, fileName, out);
}

void* CommitFreshPages(size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    // Page-sized blocks are touched once each; with huge pages a plane costs
    // a few dozen faults instead of thousands.  Only a hint: it may be refused.
    constexpr size_t kHugePageBytes = size_t{2} << 20;
    if (bytes >= kHugePageBytes) madvise(pages, bytes, MADV_HUGEPAGE);
    return pages;
}

void ReleaseToSystem(void* pages, size_t bytes) { munmap(pages, bytes); }

void* AllocateBlock(size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }

void ReleaseBlock(void* block, size_t /*bytes*/) noexcept { ::operator delete(block); }

}  // namespace vrx::platform
