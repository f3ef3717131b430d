// ADE: tone and detail enhancement of 8-bit gray and 24-bit colour pages.
// (Contract only; the filter's stages are being written.)
#pragma once

#include <cstdint>

#include "TqVRX.h"
#include "interface/HandleInterfaces.h"
#include "interface/ResultCode.h"

namespace vrx {

class CVRX_ADE : public vVRX_ADE {
public:
    using HandleInterface = vVRX_ADE;

    CVRX_ADE() = default;
    ~CVRX_ADE() override { Release(); }

    Result Init(const uint32_t* cfg);
    Result Process(const uint8_t* src, uint8_t* dst, const VRXImageDesc& desc,
                   int32_t brightness, int32_t contrast, int32_t gammaSwitch);
    Result Release();
};

}  // namespace vrx
