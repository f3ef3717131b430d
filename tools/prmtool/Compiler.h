// From the text form to a parameter file.
//
// Every block becomes its record: each field of the record's declaration must
// be given (reserved ones may be left out and are then 0), in natural units,
// exactly representable at the field's scale, within its range and its word;
// a table is exactly five key:value entries with ascending resolution keys,
// and a row of shared keys repeats the keys of the table it shares.  A record
// that its filter's own set-up checks refuse at one of its tables'
// resolutions gives a warning at its block.  Sets are
// laid out in file order, the notes block after them.  Every problem is
// reported with its line; nothing is written while there is one.
#pragma once

#include <istream>
#include <optional>

#include "Diagnostics.h"
#include "Notes.h"
#include "PrmSource.h"

namespace prm {

std::optional<Bytes> Compile(const Source& source, Diagnostics& diagnostics);

// Parses and compiles; the diagnostics name the source.  Every problem of
// both steps is reported.
std::optional<Bytes> CompileText(std::istream& in, Diagnostics& diagnostics);

}  // namespace prm
