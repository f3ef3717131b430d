// Consistency checks of a decoded AAS record.
//
// Limits that come in ordered steps (variance limits, light and dark levels,
// the share bands, the mean steps) must not be inverted, and the core share
// of a region must be a percentage: outside 0 to 100 a core box would leave
// its region and the page.
#pragma once

#include "filters/aas/AASParamRecord.h"

namespace vrx {

// True when the record passes every check.
bool AasRecordAccepted(const AASParamRecord& record);

}  // namespace vrx
