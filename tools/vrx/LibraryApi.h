// The library's C interface as a table of entry points, found with dlsym in
// a library that vrx loads itself (dlopen) rather than links: so that it can
// load the one copy whose folder holds the parameter and settings files it
// was given (see PrivateLibraryFolder.h).  A family whose functions the
// library does not export has null entries.
#pragma once

#include <string>

#include "TqVRX.h"

namespace vrxtool {

struct LibraryApi {
    decltype(&VRXBinNew2) binNew2 = nullptr;
    decltype(&VRXBinDo2) binDo2 = nullptr;
    decltype(&VRXBinDo2Ex) binDo2Ex = nullptr;
    decltype(&VRXBinDelete2) binDelete2 = nullptr;
    decltype(&VRXAASNew2) aasNew2 = nullptr;
    decltype(&VRXAASDo2) aasDo2 = nullptr;
    decltype(&VRXAASDelete2) aasDelete2 = nullptr;
    decltype(&VRXADENew2) adeNew2 = nullptr;
    decltype(&VRXADEDo2) adeDo2 = nullptr;
    decltype(&VRXADEDelete2) adeDelete2 = nullptr;
    decltype(&VRXColorFilterNew2) colorNew2 = nullptr;
    decltype(&VRXColorFilterDo2) colorDo2 = nullptr;
    decltype(&VRXColorFilterDelete2) colorDelete2 = nullptr;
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
