// Result codes: the library's internal signed 16-bit results and their one
// mapping to the unsigned codes of the C interface.
#pragma once

#include <cstdint>

#include "TqVRX.h"

namespace vrx {

using Result = int16_t;

constexpr Result kOk = 0;
constexpr Result kOutOfMemory = -1;
constexpr Result kInvalid = -2;       // bad parameter, parameter file or descriptor
constexpr Result kReadFailure = -3;   // parameter-file seek or read failed
constexpr Result kUnused = -4;        // reported by no operation
constexpr Result kInternal = -5;      // null argument or inconsistent internal data

// Maps an internal result to the code the C interface returns.
constexpr uint32_t MapResult(Result r) {
    switch (r) {
        case kOk: return VRX_OK;
        case kOutOfMemory: return VRX_ERR_MEMORY;
        case kInvalid: return VRX_ERR_PARAM;
        case kReadFailure: return VRX_ERR_READ;
        case kUnused: return VRX_ERR_RESERVED;
        default: return VRX_ERR_OTHER;
    }
}

}  // namespace vrx
