// A filter run over many files: workers on their own threads take the next
// file, read it, filter each page with their own handles, write the result
// and report; a file that fails is reported with its name and reason and
// the others go on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FilterOptions.h"
#include "ImageFile.h"
#include "LibraryApi.h"

namespace vrxtool {

struct FileJob {
    std::string input;
    std::string output;  // a multi-page input to a single-page format gets NAME-pN.EXT
};

struct RunSettings {
    FilterOptions filter;
    std::optional<uint32_t> set;  // nothing: the page-adaptive choice
    std::optional<uint32_t> dpi;  // overrides the file's resolution
    uint64_t mostPixels = kDefaultMostPixels;  // the largest page an input may declare
    unsigned jobs = 1;
    bool quiet = false;
    std::string libraryFolder;    // where the library reads TqVRX.prm, for messages
    std::string paramsShownAs;    // the --params file, when the run brought one
};

constexpr uint32_t kFallbackDpi = 300;

// Runs the jobs; returns the exit status (ExitCodes.h).
int RunBatch(const LoadedLibrary& library, const std::vector<FileJob>& jobs, const RunSettings& settings);

// The name a page of a multi-page input gets in a single-page format.
std::string PageFileName(const std::string& output, size_t pageIndex);

}  // namespace vrxtool
