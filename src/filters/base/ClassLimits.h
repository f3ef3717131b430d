// The variance limits of the pixel classification, scaled to N^2 times a
// variance.
//
// A window of N pixels gives N * sum of squares - sum^2, which is N^2 times
// its variance; comparing it with the parameter times N^2 needs no
// division.  The limits are unsigned 32-bit, modulo 2^32 as the parameters
// give them.
#pragma once

#include <cstdint>

namespace vrx {

constexpr uint32_t kArea3 = 9;
constexpr uint32_t kArea5 = 25;
constexpr uint32_t kArea7 = 49;

struct ClassLimits {
    uint32_t area = 0;  // N of the selected window
    // All ones for the selected window, else zero: N * p picked without a
    // multiply by a variable.
    uint32_t select3 = 0, select5 = 0, select7 = 0;
    uint32_t detail = 0;
    uint32_t high3 = 0, high5 = 0, high7 = 0;
    uint32_t low3 = 0, low5 = 0, low7 = 0;
};

}  // namespace vrx
