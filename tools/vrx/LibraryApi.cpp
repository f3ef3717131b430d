// Loading the library and looking up its entry points.
#include "LibraryApi.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

namespace vrxtool {

namespace {

// Fn is deduced from the table field, so the untyped address gets the signature declared for that
// entry. A name the library lacks leaves the field null, and callers must test for that before
// calling.
template <typename Fn>
void Lookup(void* module, const char* name, Fn& into) {
    into = reinterpret_cast<Fn>(dlsym(module, name));
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return ".";
    return FolderOf(std::string(buffer, static_cast<size_t>(length)));
}

}  // namespace

LoadedLibrary::LoadedLibrary(const std::string& path) : path_(path) {
    // RTLD_LOCAL: another copy loaded later keeps its own symbols.
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A throw here skips the destructor, which is harmless as nothing has been loaded.
    if (module_ == nullptr) throw std::runtime_error(dlerror());
#define VRX_LOOKUP_ENTRY(field, name) Lookup(module_, #name, api_.field);
    VRX_LIBRARY_ENTRIES(VRX_LOOKUP_ENTRY)
#undef VRX_LOOKUP_ENTRY
}

// Pointers copied from api() dangle after this, so the library must outlive whatever calls through
// its table.
LoadedLibrary::~LoadedLibrary() {
    if (module_ != nullptr) dlclose(module_);
}

std::string LoadedLibrary::Folder() const { return FolderOf(path_); }

std::string FindInstalledLibrary() {
    const std::string here = ExecutableFolder();
    // The install layout is tried before the executable's own folder; the first readable file
    // wins.
    for (const std::string& candidate : {here + "/" VRX_LIBRARY_FROM_BINDIR "/" VRX_LIBRARY_NAME,
                                         here + "/" VRX_LIBRARY_NAME})
        if (access(candidate.c_str(), R_OK) == 0) return candidate;
    return "";
}

}  // namespace vrxtool
