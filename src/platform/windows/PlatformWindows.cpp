// Windows implementation of the platform layer.
//
// The library finds its files beside its own module.  The loader tells the
// DLL its module handle at process attach, and DllMain records it and does
// nothing else.  Code linked statically into a program never sees that
// notification, so the handle is then taken from the address of this code,
// which names the same module in a DLL and in a program alike.  The module's
// file name is queried on that handle and cut after its last backslash.
// Work buffers are committed read-write pages from the virtual-memory system,
// which come zero-filled (kept for reuse by WorkPages.cpp).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/KeptPages.h"
#include "platform/Platform.h"

namespace vrx::platform {

namespace {

// Module handle recorded at process attach; null in a static link.
HMODULE g_module = nullptr;

// Any address inside this module identifies the module.
void ModuleAnchor() {}

HMODULE ThisModule() {
    if (g_module != nullptr) return g_module;
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&ModuleAnchor), &module)) return nullptr;
    return module;
}

}  // namespace

bool PathBesideLibrary(const char* fileName, char (&out)[kMaxPathChars]) {
    out[0] = '\0';
    const HMODULE module = ThisModule();
    if (module == nullptr) return false;
    char modulePath[kMaxPathChars];
    const DWORD length = GetModuleFileNameA(module, modulePath, kMaxPathChars);
    // A length equal to the buffer size means the name was cut short.
    if (length == 0 || length >= kMaxPathChars) return false;
    return JoinBesideModule(modulePath, fileName, out);
}

void* CommitFreshPages(size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void ReleaseToSystem(void* pages, size_t /*bytes*/) {
    // A release frees the whole reservation; its size must be given as 0.
    VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace vrx::platform

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) vrx::platform::g_module = instance;
    return TRUE;
}
