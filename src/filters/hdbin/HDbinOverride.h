// The per-call changes of the HD binarization's settings that a caller
// passes with a page (VRXBinDo2Ex), as the filter applies them: fields that
// the caller's record did not cover are 0.
#pragma once

#include <cstdint>

namespace vrx {

struct HDbinOverride {
    int32_t edgeSensitivityDown = 0;  // subtracted from EdgeSensitivity
    int32_t thresholdBGDown = 0;      // subtracted from ThresholdAdjustBG
    int32_t noiseLevel = 0;           // 1 or less: no extra speck removal
    uint32_t levelBackground = 0;     // 0 switches background levelling off
};

}  // namespace vrx
