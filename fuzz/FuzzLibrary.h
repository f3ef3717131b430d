// The library under fuzzing and the folder it reads TqVRX.prm and TqVRX.ini
// from.
//
// On Linux each fuzzing process loads a private copy of the library from a
// folder of its own (made like vrx's, see PrivateLibraryFolder.h), so that
// parallel workers and targets never read each other's files.  Where vrx's
// loader is not built (the Windows DLL) the linked library and its own
// folder are used, and CTest runs those targets one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "LibraryApi.h"

namespace vrxfuzz {

// The entry points; the first call loads the library (aborts when it cannot).
const vrxtool::LibraryApi& Api();

void WriteLibraryFile(const char* name, const uint8_t* data, size_t size);
void RemoveLibraryFile(const char* name);

}  // namespace vrxfuzz
