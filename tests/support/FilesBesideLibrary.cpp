/*
 * Joins file names to the folder fixed at build time by VRX_TEST_LIBRARY_DIR, and writes or
 * removes files there. Text goes through the byte overload, and the fixture clears both files
 * before and after a test.
 */
#include "FilesBesideLibrary.h"

#include <cstdio>
#include <fstream>

namespace vrxtest {

std::string PathBesideLibrary(const std::string& fileName) {
    return std::string(VRX_TEST_LIBRARY_DIR) + "/" + fileName;
}

void WriteBesideLibrary(const std::string& fileName, const Bytes& contents) {
    std::ofstream out(PathBesideLibrary(fileName), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    // A failed assertion returns from this function only; the calling test runs on unless it
    // checks for the failure.
    ASSERT_TRUE(out.good()) << "cannot write " << PathBesideLibrary(fileName);
}

void WriteBesideLibrary(const std::string& fileName, const std::string& text) {
    WriteBesideLibrary(fileName, Bytes(text.begin(), text.end()));
}

void RemoveBesideLibrary(const std::string& fileName) {
    // The result is ignored, so removing an absent file is no error.
    std::remove(PathBesideLibrary(fileName).c_str());
}

void FilesBesideLibraryTest::SetUp() {
    RemoveBesideLibrary("TqVRX.prm");
    RemoveBesideLibrary("TqVRX.ini");
}

// Qualified: a fixture's own SetUp override must not run again at teardown.
void FilesBesideLibraryTest::TearDown() { FilesBesideLibraryTest::SetUp(); }

}  // namespace vrxtest
