// Countdown behind FailNthAllocation (see AllocationFault.h).
#include "platform/AllocationFault.h"

namespace vrx::platform {

namespace {
// Only tests arm the countdown; it is a plain counter because the library
// starts no threads of its own.
uint32_t g_allocationsUntilFault = 0;
}  // namespace

void FailNthAllocation(uint32_t nth) { g_allocationsUntilFault = nth; }

bool ConsumeAllocationFault() {
    if (g_allocationsUntilFault == 0) return false;
    return --g_allocationsUntilFault == 0;
}

}  // namespace vrx::platform
