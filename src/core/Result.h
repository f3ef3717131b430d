// Internal results of the library's operations.
//
// Stage and set-up operations return signed 16-bit results; only the C
// interface turns them into the unsigned codes callers see, so nothing below
// the interface depends on the public header.
#pragma once

#include <cstdint>

namespace vrx {

using Result = int16_t;

constexpr Result kOk = 0;
constexpr Result kOutOfMemory = -1;
constexpr Result kInvalid = -2;       // bad parameter, parameter file or descriptor
constexpr Result kReadFailure = -3;   // parameter-file seek or read failed
constexpr Result kUnused = -4;        // reported by no operation
constexpr Result kInternal = -5;      // null argument or inconsistent internal data

}  // namespace vrx
