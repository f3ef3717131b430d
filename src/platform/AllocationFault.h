// Fault injection and a live count for the library's allocations.
//
// Every allocation of a process call, work buffers and heap blocks alike,
// is counted here.  Tests arm a countdown so that the Nth allocation from
// now on is refused as if memory were exhausted, which drives every
// out-of-memory path deterministically, and read the live count to see that
// a call gives back all it took.  The shipped library exports nothing of it.
#pragma once

#include <cstdint>

namespace vrx::platform {

// The `nth` allocation from now (1 = the next one) fails; 0 disarms.
void FailNthAllocation(uint32_t nth);

// Counts one allocation; true when this one must fail.
bool ConsumeAllocationFault();

// Whether an armed countdown has not yet reached its allocation.
bool AllocationFaultPending();

// The live count: one more for every allocation made, one less for every
// one given back.
void CountAllocationMade();
void CountAllocationFreed();
int64_t LiveAllocations();

}  // namespace vrx::platform
