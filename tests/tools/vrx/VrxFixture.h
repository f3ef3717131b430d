// Shared pieces of the vrx tests: a scratch folder per test, running the
// binary, a parameter file with records for the filters, test pages, and
// the C interface on a private copy of the library for the expected bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LibraryApi.h"
#include "Page.h"
#include "ParamFileWriter.h"

namespace vrxtooltest {

using vrxtool::Page;

struct VrxRun {
    int status = -1;
    std::string output;  // what vrx wrote on stdout
    std::string errors;  // what vrx wrote on stderr
};

class VrxTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of a file in this test's scratch folder.
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Runs vrx with the given arguments (each one is quoted here).
    VrxRun Run(const std::vector<std::string>& args) const;
    // The parameter file of the tests, written to the scratch folder.
    std::string ParamFile() const { return Path("TqVRX.prm"); }

    std::string dir_;
};

// Parameter set 1 with the HD binarization's two records and an ADE record
// that sharpens (so the filters change the page).
constexpr uint32_t kTestSet = 1;
vrxtest::Bytes TestParamFile();

// A document-like page: shaded paper with dark strokes, 8 or 24 bits
// (coloured strokes), rows padded to `rowBytes` when given.
Page DocumentPage(uint32_t width, uint32_t height, uint16_t bitCount, uint32_t seed);

// The C interface of a private copy of the library that reads TestParamFile.
const vrxtool::LibraryApi& Interface();
// The same with the build's default parameter file (`path`).
const vrxtool::LibraryApi& DefaultInterface(const std::string& path);

// Hand-written PNM, so that the inputs do not depend on the writers under test.
void WritePnmByHand(const std::string& path, const Page& page);
// A 1-bit page (library layout) widened to 0 and 255, as the readers give it.
Page Widened(const Page& bits);

}  // namespace vrxtooltest
