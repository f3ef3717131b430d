// One worker's filter: the handles it creates through the C interface, one
// per parameter set and resolution it meets (so a batch of pages at one
// setting uses one handle), and the call that filters a page with them.
// A worker serves one thread; workers on different threads share nothing
// but the loaded library, which allows distinct handles on distinct threads.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FilterOptions.h"
#include "LibraryApi.h"
#include "Page.h"

namespace vrxtool {

// A result code of the library, with the call that returned it.
class FilterFailure : public std::runtime_error {
public:
    FilterFailure(uint32_t code, bool atCreate, const std::string& what)
        : std::runtime_error(what), code_(code), atCreate_(atCreate) {}
    uint32_t code() const { return code_; }
    bool atCreate() const { return atCreate_; }

private:
    uint32_t code_;
    bool atCreate_;
};

// The descriptor of a process call from `source` to `destination`.
VRXImageDesc Describe(const Page& source, const Page& destination);

// The page given to a filter: brought to the depth the family takes.  A
// page already at that depth is passed through as it is, without a copy
// (callers move their page in when they no longer need it).
struct PreparedPage {
    Page page;
    std::string note;  // set when the page was converted
};
PreparedPage PrepareForFamily(Page page, Family family);

class FilterWorker {
public:
    FilterWorker(const LibraryApi& api, const FilterOptions& options);
    ~FilterWorker();
    FilterWorker(const FilterWorker&) = delete;
    FilterWorker& operator=(const FilterWorker&) = delete;

    // Whether the library exports this family's functions.
    static bool Available(const LibraryApi& api, Family family);

    // Creates the handle for `set` at `dpi` now, so that a bad parameter set
    // fails here rather than at the first page; throws FilterFailure.
    void Open(uint32_t set, uint32_t dpi) { Handle(set, dpi); }

    // Filters a page already at the family's depth (PrepareForFamily) with
    // parameter set `set` at `dpi`; throws FilterFailure.
    Page Run(Page source, uint32_t set, uint32_t dpi);

private:
    VRXHandle Handle(uint32_t set, uint32_t dpi);
    VRXHandle Create(uint32_t set, uint32_t dpi);
    void Delete(VRXHandle handle);
    uint32_t Process(Page& source, Page& destination, VRXHandle handle);

    const LibraryApi& api_;
    const FilterOptions& options_;
    std::map<std::pair<uint32_t, uint32_t>, VRXHandle> handles_;
};

}  // namespace vrxtool
