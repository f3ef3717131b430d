// The failure walk: a process call is run with its 1st, 2nd, ... allocation
// refused until it succeeds.  Every refused run must give the out-of-memory
// result and leave the destination untouched; the same handle must then
// process the page and be deleted without leaking anything the call took.
//
// A walk is described by four steps that the family's test supplies:
//   create   makes a fresh handle (outside the walk, never refused);
//   process  fills a fresh destination and runs one page, returning its
//            result (internal result or interface code);
//   untouched  whether the destination of the last process is as it was;
//   destroy  deletes the handle;
//   correct  (optional) whether the destination of a successful process is
//            the page a handle that never failed gives.
// A call that succeeds although its refused allocation was reached reports
// a failure as success, and fails the walk, unless the family has fallbacks
// (fallbacks = true): a refused allocation that the call can do without
// must then give the correct page, and the walk goes on.
// Allocations are seen through the library's allocation-fault hook, which
// only internal tests can reach.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/AllocationFault.h"

namespace vrxtest {

struct FailureWalk {
    std::function<void()> create;
    std::function<int64_t()> process;
    std::function<bool()> untouched;
    std::function<void()> destroy;
    std::function<bool()> correct;
    int64_t outOfMemory = -1;  // the result a refused allocation must give
    int64_t success = 0;
    bool fallbacks = false;    // some allocations may be refused without failing the call
    std::string what;          // names the case in failure messages
    uint32_t* fellBack = nullptr;  // (optional) receives how many refusals were replaced
};

// Runs the walk; returns how many allocations the successful call made
// (the number of refused positions), or 0 after a fatal failure.
inline uint32_t RunFailureWalk(const FailureWalk& walk) {
    // Generous bound: a call that never succeeds is a fault of its own.
    constexpr uint32_t kMostAllocations = 100000;
    const int64_t before = vrx::platform::LiveAllocations();
    if (walk.fellBack != nullptr) *walk.fellBack = 0;
    walk.create();
    for (uint32_t nth = 1; nth <= kMostAllocations; ++nth) {
        vrx::platform::FailNthAllocation(nth);
        const int64_t result = walk.process();
        const bool refused = !vrx::platform::AllocationFaultPending();
        vrx::platform::FailNthAllocation(0);
        if (result == walk.success && refused && walk.fallbacks) {
            if (walk.correct) {
                EXPECT_TRUE(walk.correct()) << walk.what << ": page without allocation " << nth;
            }
            if (walk.fellBack != nullptr) ++*walk.fellBack;
            walk.destroy();
            EXPECT_EQ(vrx::platform::LiveAllocations(), before) << walk.what << ": leak after replacing allocation " << nth;
            if (testing::Test::HasFatalFailure()) return 0;
            walk.create();
            continue;
        }
        if (result == walk.success) {
            EXPECT_FALSE(refused) << walk.what << ": allocation " << nth << " refused and success reported";
            if (walk.correct) {
                EXPECT_TRUE(walk.correct()) << walk.what << ": page after the walk";
            }
            walk.destroy();
            EXPECT_EQ(vrx::platform::LiveAllocations(), before) << walk.what << ": leak after success";
            return nth - 1;
        }
        EXPECT_EQ(result, walk.outOfMemory) << walk.what << ", allocation " << nth << " refused";
        EXPECT_TRUE(walk.untouched()) << walk.what << ", allocation " << nth << " refused";
        EXPECT_EQ(walk.process(), walk.success) << walk.what << ": next page after refusing allocation " << nth;
        if (walk.correct) {
            EXPECT_TRUE(walk.correct()) << walk.what << ": next page after refusing allocation " << nth;
        }
        walk.destroy();
        EXPECT_EQ(vrx::platform::LiveAllocations(), before) << walk.what << ": leak after refusing allocation " << nth;
        if (testing::Test::HasFatalFailure()) return 0;
        walk.create();
    }
    ADD_FAILURE() << walk.what << ": never succeeded";
    walk.destroy();
    return 0;
}

}  // namespace vrxtest
