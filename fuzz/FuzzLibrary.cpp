/*
 * Hands the fuzz targets the library's entry points and puts their input files in its folder. Both
 * come from one process-wide record, built on first use, so files land beside the library being
 * called. The build decides whether that is a private copy or the linked library.
 */
#include "FuzzLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>

#ifdef VRX_FUZZ_PRIVATE_COPY
#include "PrivateLibraryFolder.h"
#endif

namespace vrxfuzz {

namespace {

struct LoadedCopy {
    std::string folder;
    vrxtool::LibraryApi api;
#ifdef VRX_FUZZ_PRIVATE_COPY
    // Declared before library because members are destroyed in reverse: the library object goes
    // first, then its folder.
    std::unique_ptr<vrxtool::PrivateLibraryFolder> place;
    std::unique_ptr<vrxtool::LoadedLibrary> library;
#endif
};

LoadedCopy Load() {
    LoadedCopy copy;
#ifdef VRX_FUZZ_PRIVATE_COPY
    try {
        copy.place = std::make_unique<vrxtool::PrivateLibraryFolder>(VRX_FUZZ_LIBRARY_FILE,
                                                                     vrxtool::PrivateLibraryFolder::Places().front());
        copy.library = std::make_unique<vrxtool::LoadedLibrary>(copy.place->libraryPath());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot load a private copy of the library: %s\n", e.what());
        std::abort();
    }
    copy.folder = copy.place->folder();
    copy.api = copy.library->api();
#else
    copy.folder = VRX_FUZZ_LIBRARY_DIR;
#define VRX_LINKED_ENTRY(field, name) copy.api.field = &name;
    VRX_LIBRARY_ENTRIES(VRX_LINKED_ENTRY)
#undef VRX_LINKED_ENTRY
#endif
    return copy;
}

const LoadedCopy& Copy() {
    static const LoadedCopy copy = Load();
    return copy;
}

std::string PathOf(const char* name) { return Copy().folder + "/" + name; }

}  // namespace

const vrxtool::LibraryApi& Api() { return Copy().api; }

// Truncation drops the previous input's tail; size 0 leaves an empty file. The stream closes on
// return, so a following create call sees the full contents.
void WriteLibraryFile(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void RemoveLibraryFile(const char* name) { std::remove(PathOf(name).c_str()); }

}  // namespace vrxfuzz
