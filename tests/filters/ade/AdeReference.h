// A deliberately plain second implementation of the ADE page pipeline, for
// differential tests: every window sum is a direct loop over clamped
// positions, every stage works on whole-page copies, and nothing is shared
// with the library's code.  Slow, but easy to check line by line against the
// filter's rules.
#pragma once

#include <cstdint>
#include <vector>

#include "AdeRecord.h"

namespace vrxtest {

struct AdeReferenceInput {
    const AdeFields* fields = nullptr;  // tables are read at their first value
    uint32_t classify = 0;
    uint32_t bgrOrder = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 8;
    const uint8_t* src = nullptr;
    uint32_t srcRowBytes = 0;
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t gammaSwitch = 0;
};

// The destination pixels, rows packed without padding (width * bits / 8
// bytes each).
std::vector<uint8_t> AdeReferencePage(const AdeReferenceInput& in);

}  // namespace vrxtest
