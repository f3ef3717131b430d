// Checks a settings file the way the HD binarization reads it.
//
// The filter silently ignores a line without '=', a key it does not know, a
// value that does not begin with a number, and an assignment that a later
// one of the same key replaces; it reads only the number a value begins with
// and limits or ignores values outside what it acts on.  The checker reports
// each such line with its number, using the library's own line reader and key
// list.
#pragma once

#include <istream>
#include <ostream>

#include "Diagnostics.h"

namespace prm {

void CheckIni(std::istream& in, Diagnostics& diagnostics);

// One line per key: full key, type, values acted on, meaning.
void PrintIniKeys(std::ostream& out);

}  // namespace prm
