// The library's C interface as a table of entry points, found with dlsym in
// a library that vrx loads itself (dlopen) rather than links: so that it can
// load the one copy whose folder holds the parameter and settings files it
// was given (see PrivateLibraryFolder.h).  A family whose functions the
// library does not export has null entries.
#pragma once

#include <string>

#include "TqVRX.h"

namespace vrxtool {

// Every entry point, once: (field, exported name).
#define VRX_LIBRARY_ENTRIES(X)                                                                      \
    X(binNew2, VRXBinNew2) X(binDo2, VRXBinDo2) X(binDo2Ex, VRXBinDo2Ex) X(binDelete2, VRXBinDelete2) \
    X(aasNew2, VRXAASNew2) X(aasDo2, VRXAASDo2) X(aasDelete2, VRXAASDelete2)                         \
    X(adeNew2, VRXADENew2) X(adeDo2, VRXADEDo2) X(adeDelete2, VRXADEDelete2)                         \
    X(colorNew2, VRXColorFilterNew2) X(colorDo2, VRXColorFilterDo2) X(colorDelete2, VRXColorFilterDelete2) \
    VRX_SINGLE_SLOT_ENTRIES(X)

// The single-slot forms: vrx never calls them; the fuzz targets, which load
// the library through this table too, do.
#define VRX_SINGLE_SLOT_ENTRIES(X)                                                                   \
    X(binNew, VRXBinNew) X(binDo, VRXBinDo) X(binDelete, VRXBinDelete)                                 \
    X(aasNew, VRXAASNew) X(aasDo, VRXAASDo) X(aasDelete, VRXAASDelete)                                 \
    X(adeNew, VRXADENew) X(adeDo, VRXADEDo) X(adeDelete, VRXADEDelete)                                 \
    X(colorNew, VRXColorFilterNew) X(colorDo, VRXColorFilterDo) X(colorDelete, VRXColorFilterDelete)

struct LibraryApi {
#define VRX_ENTRY_FIELD(field, name) decltype(&name) field = nullptr;
    VRX_LIBRARY_ENTRIES(VRX_ENTRY_FIELD)
#undef VRX_ENTRY_FIELD
};

// A loaded copy of the library.  Not copyable; unloads on destruction.
class LoadedLibrary {
public:
    // Loads the library at `path`; throws std::runtime_error with dlerror's
    // words when it cannot.
    explicit LoadedLibrary(const std::string& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    const LibraryApi& api() const { return api_; }
    const std::string& path() const { return path_; }
    // The folder the library reads TqVRX.prm and TqVRX.ini from.
    std::string Folder() const;

private:
    void* module_ = nullptr;
    std::string path_;
    LibraryApi api_;
};

// The library that lies with this vrx: beside it in a build tree, or in the
// install's library folder.  Empty when neither exists.
std::string FindInstalledLibrary();

}  // namespace vrxtool
