// Settings of the HD binarization that the settings file and the override
// record of VRXBinDo2Ex change.  Names are the settings-file keys without
// their "TqVRX.HDBIN2." prefix.
#pragma once

#include <cstdint>

namespace vrx {

struct HDbinSettings {
    uint32_t EdgeSensitivity = 100;     // percent applied to the edge limit
    int32_t ThresholdAdjustFG = 0;      // offset of edge-region pixels at output
    int32_t ThresholdAdjustBG = 0;      // offset of flat-region pixels at output
    uint32_t ThresholdBG = 110;         // global threshold of process mode 3
    double EdgeRegionThreRatio = -1.0;  // replaces edgeRatio when not negative
    uint32_t NoiseReductionMode = 1;    // bit 0 dark specks, bit 1 light specks
    int32_t NoiseReductionThre = -1;    // replaces noiseArea (scaled) when positive
    int32_t BlackEdgeAdjust = -1;       // replaces blackEdgeShift when not negative
    int32_t WhiteEdgeAdjust = -1;       // replaces whiteEdgeShift when not negative
    uint32_t ProcessMode = 0;           // 0 page, 1 tree, 2 own, 3 local-variance thresholds
};

constexpr uint32_t kModeSharedPerTree = 1;
constexpr uint32_t kModeOwnThresholds = 2;
constexpr uint32_t kModeLocalVariance = 3;

}  // namespace vrx
