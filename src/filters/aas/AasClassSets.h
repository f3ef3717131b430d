// How the AAS filter reads the class codes of the page analysis.
//
// Codes 1 to 4 and 6 to 9 pair up by variance (1/6 and 2/7 high, 3/8 and 4/9
// medium) and by brightness (1/6 and 3/8 not darker than the window means,
// 2/7 and 4/9 darker); 5, 10 and 11 are flat; 0 marks pixels cleared next to
// black or white page edges.  Codes above 11 never come from the analysis
// and are reported as inconsistent data wherever they are read.
#pragma once

#include <cstdint>

#include "filters/base/ClassMap.h"

namespace vrx {

enum ClassSet : uint8_t {
    kSetLight = 1,       // codes 1, 3, 6, 8
    kSetHigh = 2,        // codes 1, 2, 6, 7
    kSetMedium = 4,      // codes 3, 4, 8, 9
    kSetFlat = 8,        // codes 5, 10, 11
    kSetHighLight = 16,  // codes 1, 6: raised by the white shift before thresholding
    kSetHighDark = 32,   // codes 2, 7: lowered by the black shift before thresholding
};

constexpr uint8_t kClassSets[kClassLastCode + 1] = {
    0,                                   // 0 cleared
    kSetLight | kSetHigh | kSetHighLight,  // 1
    kSetHigh | kSetHighDark,             // 2
    kSetLight | kSetMedium,              // 3
    kSetMedium,                          // 4
    kSetFlat,                            // 5
    kSetLight | kSetHigh | kSetHighLight,  // 6
    kSetHigh | kSetHighDark,             // 7
    kSetLight | kSetMedium,              // 8
    kSetMedium,                          // 9
    kSetFlat,                            // 10
    kSetFlat,                            // 11
};

constexpr bool IsKnownClass(uint8_t code) { return code <= kClassLastCode; }

// Sets of a known code.
constexpr uint8_t SetsOf(uint8_t code) { return kClassSets[code]; }

}  // namespace vrx
