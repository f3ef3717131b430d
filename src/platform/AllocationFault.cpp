// Countdown and live count behind AllocationFault.h.
#include "platform/AllocationFault.h"

#include <atomic>

namespace vrx::platform {

namespace {
// Only tests arm the countdown, between calls; the library only reads it.
uint32_t g_allocationsUntilFault = 0;
// Distinct handles may run on different threads, so the live count is atomic.
std::atomic<int64_t> g_liveAllocations{0};
}  // namespace

void FailNthAllocation(uint32_t nth) { g_allocationsUntilFault = nth; }

bool ConsumeAllocationFault() {
    if (g_allocationsUntilFault == 0) return false;
    return --g_allocationsUntilFault == 0;
}

bool AllocationFaultPending() { return g_allocationsUntilFault != 0; }

void CountAllocationMade() { g_liveAllocations.fetch_add(1, std::memory_order_relaxed); }
void CountAllocationFreed() { g_liveAllocations.fetch_sub(1, std::memory_order_relaxed); }
int64_t LiveAllocations() { return g_liveAllocations.load(std::memory_order_relaxed); }

}  // namespace vrx::platform
