// The one mapping of the library's internal results to the unsigned codes
// of the C interface.
#pragma once

#include <cstdint>

#include "TqVRX.h"
#include "core/Result.h"

namespace vrx {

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
