// Double-to-integer conversion that is defined for every double.
//
// C++ leaves the conversion of an out-of-range double (or NaN) undefined;
// the filters' curves can produce both from extreme parameter values.  Values
// are first limited to the signed 32-bit range, NaN taken as 0, and then
// truncated toward zero, which is the ordinary conversion for in-range values.
#pragma once

#include <cstdint>

namespace vrx {

inline int32_t TruncToInt32(double v) {
    constexpr double kLowest = -2147483648.0;
    constexpr double kHighest = 2147483647.0;
    if (!(v == v)) return 0;  // NaN
    if (v <= kLowest) return INT32_MIN;
    if (v >= kHighest) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Rounds half away from zero, then truncates as TruncToInt32 does.
inline int32_t RoundHalfAwayToInt32(double v) {
    return TruncToInt32(v >= 0.0 ? v + 0.5 : v - 0.5);
}

}  // namespace vrx
