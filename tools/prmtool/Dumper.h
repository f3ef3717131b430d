// From a parameter file back to the text form.
//
// Sets in chain order, each record block of a known kind in the order of the
// records in the file, fields in declaration order, one space around '=',
// values in canonical natural units; reserved fields only when they are not 0
// or the source wrote them out.  The notes block, when the file has one, puts
// titles, comments and blank lines back where they were, so that a source in
// this layout compiles and dumps to itself.  With a resolution, each block is followed by comment
// lines with what the library's decoder reads at that resolution.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "Diagnostics.h"
#include "Notes.h"

namespace prm {

struct DumpOptions {
    std::optional<uint32_t> dpi;
};

// False after reporting a file that is not a parameter file: shorter than a
// header, a record offset past its end (other than 65535), a record cut short.
bool Dump(const Bytes& file, const DumpOptions& options, std::ostream& out, Diagnostics& diagnostics);

}  // namespace prm
