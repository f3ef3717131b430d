// The library's binarizations driven through its C interface, as an
// integrator calls them: a handle per page, the page copied first (the HD
// binarization levels its source in place), the 1-bit result unpacked into an
// ink map.
#pragma once

#include <cstdint>

#include "PageFiles.h"
#include "Scores.h"
#include "TqVRX.h"

namespace vrxquality {

struct LibraryRun {
    uint32_t result = VRX_OK;  // the first failing call's result code
    InkMap ink;
};

// HD binarization with parameter set `set` at `dpi`; with `override` non-null
// the page goes through VRXBinDo2Ex, otherwise VRXBinDo2.
LibraryRun RunHDbin(const GrayPage& page, uint32_t set, uint32_t dpi, const VRXBinOverride* override);

// AAS with parameter set `set` at `dpi`, arguments 0 and 0.
LibraryRun RunAAS(const GrayPage& page, uint32_t set, uint32_t dpi);

// ADE on a gray page (classification as asked), arguments 0, 0, 0.
uint32_t RunADE(const GrayPage& page, uint32_t set, uint32_t dpi, bool classify, GrayPage& out);

}  // namespace vrxquality
