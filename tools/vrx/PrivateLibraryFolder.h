// A private place for the library when a run brings its own parameter or
// settings file.
//
// The library reads "TqVRX.prm" and "TqVRX.ini" from the folder of its own
// module file.  Writing a user's files beside an installed library would
// change what every other program using that library reads, and two vrx
// runs with different files would overwrite each other's.  Instead each run
// that needs its own files makes a fresh folder (mkdtemp: unique, mode 0700,
// owned by the user), copies the library into it, writes the files beside
// the copy and loads the copy.  A copy rather than a link: the dynamic
// loader treats a link to an already loaded file as that file, whose folder
// is the shared one.  Nothing outside the folder is written, so parallel
// runs cannot race.  The folder is removed when the run ends, also on
// SIGINT, SIGTERM and SIGHUP.
#pragma once

#include <string>
#include <vector>

namespace vrxtool {

class PrivateLibraryFolder {
public:
    // Makes the folder in `place` and copies `libraryPath` into it under its
    // own file name; throws std::runtime_error.  `removeOnSignal`: the
    // folder is also removed on SIGINT, SIGTERM and SIGHUP (a host process
    // with signal handling of its own, such as Python, passes false).
    PrivateLibraryFolder(const std::string& libraryPath, const std::string& place, bool removeOnSignal = true);
    ~PrivateLibraryFolder();
    PrivateLibraryFolder(const PrivateLibraryFolder&) = delete;
    PrivateLibraryFolder& operator=(const PrivateLibraryFolder&) = delete;

    // Writes a file beside the copy; throws std::runtime_error.
    void Write(const std::string& fileName, const std::vector<unsigned char>& contents);

    // Where such folders may be made, in order of preference: $TMPDIR,
    // /tmp, $XDG_RUNTIME_DIR, ~/.cache.  A place mounted without the right
    // to run programs refuses the loading; the caller then tries the next.
    static std::vector<std::string> Places();

    const std::string& folder() const { return folder_; }
    const std::string& libraryPath() const { return library_; }

private:
    std::string folder_;
    std::string library_;
    std::vector<std::string> files_;
    bool removeOnSignal_;
};

}  // namespace vrxtool
