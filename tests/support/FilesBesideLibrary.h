// Places parameter and settings files beside the library under test, and
// removes them again when a test ends.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "ParamFileWriter.h"

namespace vrxtest {

std::string PathBesideLibrary(const std::string& fileName);
void WriteBesideLibrary(const std::string& fileName, const Bytes& contents);
void WriteBesideLibrary(const std::string& fileName, const std::string& text);
void RemoveBesideLibrary(const std::string& fileName);

inline void WriteParamFile(const Bytes& contents) { WriteBesideLibrary("TqVRX.prm", contents); }

// Fixture for tests that write files beside the library: starts and ends
// with neither TqVRX.prm nor TqVRX.ini present.
class FilesBesideLibraryTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace vrxtest
