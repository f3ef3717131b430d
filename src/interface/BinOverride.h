// The caller's override record of VRXBinDo2Ex, unpacked for the filter.
//
// The record's first word is its length in bytes, 1 to 20; fields beyond
// the length count as 0 and a field cut by it keeps its leading (low) bytes.
#pragma once

#include "TqVRX.h"
#include "filters/hdbin/HDbinOverride.h"

namespace vrx {

// False, with `out` unchanged, for a null record or a length outside 1..20.
bool UnpackBinOverride(const VRXBinOverride* record, HDbinOverride& out);

}  // namespace vrx
