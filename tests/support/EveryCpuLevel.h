// Runs a check once at every processor level the machine offers, from the
// portable loops up, each level forced in turn (core/CpuLevel.h); the
// highest level is active again afterwards, also when the check stopped at
// a failed assertion.  Each run is traced with its level.
#pragma once

#include <gtest/gtest.h>

#include "core/CpuLevel.h"

namespace vrxtest {

template <typename Check>
void ForEveryCpuLevel(Check&& check) {
    const vrx::CpuLevel highest = vrx::HighestCpuLevel();
    struct Restore {
        vrx::CpuLevel level;
        ~Restore() { vrx::ForceCpuLevel(level); }
    } restore{highest};
    for (vrx::CpuLevel level = vrx::CpuLevel::kPortable; level <= highest;
         level = static_cast<vrx::CpuLevel>(static_cast<int>(level) + 1)) {
        ASSERT_EQ(vrx::ForceCpuLevel(level), level);
        SCOPED_TRACE(testing::Message() << "processor level " << static_cast<int>(level));
        check(level);
    }
}

}  // namespace vrxtest
