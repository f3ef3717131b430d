// One file of a filter run: read it, filter each page with the runner's
// own handles, write the result, and report notes and errors to a Reporter.
// A runner serves one thread; vrx's batch has one per worker thread, the
// Python module's Dask batch one per worker process.
#pragma once

#include <string>
#include <vector>

#include "Batch.h"
#include "FilterWorker.h"
#include "LibraryApi.h"
#include "Page.h"
#include "Reporter.h"

namespace vrxtool {

class FileRunner {
public:
    FileRunner(const LoadedLibrary& library, const RunSettings& settings, Reporter& reporter)
        : settings_(settings), reporter_(reporter), filter_(library.api(), settings.filter),
          autoFilter_(library.api(), autoOptions_) {}

    // Returns the exit status of one file (ExitCodes.h).
    int Process(const FileJob& job);

private:
    // Takes the page, which it hands on to the filter when no conversion is needed.
    Page FilterPage(Page input, const std::string& file, size_t index);
    void Write(const FileJob& job, const std::vector<Page>& pages);

    const RunSettings& settings_;
    Reporter& reporter_;
    FilterWorker filter_;
    // With the page-adaptive choice each page brings its own override, so it
    // runs through a worker whose options are set per page.
    FilterOptions autoOptions_;
    FilterWorker autoFilter_;
    size_t pageCount_ = 0;
};

}  // namespace vrxtool
