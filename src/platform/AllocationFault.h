// Fault injection for work-buffer allocation.
//
// Tests arm a countdown so that the Nth work buffer requested from now on is
// refused as if memory were exhausted; every out-of-memory path can then be
// driven deterministically.  The counter is library-internal: the shipped
// library exports nothing of it.
#pragma once

#include <cstdint>

namespace vrx::platform {

// The `nth` allocation from now (1 = the next one) fails; 0 disarms.
void FailNthAllocation(uint32_t nth);

// Counts one allocation; true when this one must fail.
bool ConsumeAllocationFault();

}  // namespace vrx::platform
