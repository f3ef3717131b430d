// Settings of the HD binarization that the settings file and the override
// record of VRXBinDo2Ex change.  Names are the settings-file keys without
// their "TqVRX.HDBIN2." prefix.
//
// The keys are declared once, in VisitSettingKeys, in the order the filter
// reads them: the filter's set-up reads each from the settings file, and the
// settings-file checker of the tools lists and checks them.
#pragma once

#include <cstdint>
#include <limits>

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
constexpr uint32_t kLastNoiseMode = 3;       // bit 0 dark specks, bit 1 light specks
constexpr double kMaxEdgeRegionRatio = 1.0;  // larger values are limited to it

constexpr const char* kSettingsKeyPrefix = "TqVRX.HDBIN2.";

// One key: its name without the prefix, what it changes, and the values the
// filter acts on as they are (outside them a value is ignored or limited).
struct SettingKey {
    const char* name;
    const char* meaning;
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
};

template <class V>
void VisitSettingKeys(V& v, HDbinSettings& s) {
    v(SettingKey{"ThresholdBG", "background threshold of process mode 3"}, s.ThresholdBG);
    v(SettingKey{"ThresholdAdjustFG", "offset of edge-region pixels at output"}, s.ThresholdAdjustFG);
    v(SettingKey{"ThresholdAdjustBG", "offset of flat-region pixels at output"}, s.ThresholdAdjustBG);
    v(SettingKey{"EdgeSensitivity", "percent applied to the edge variance of the record"}, s.EdgeSensitivity);
    v(SettingKey{"EdgeRegionThreRatio", "replaces edgeRatio when not negative; limited to 1",
                 -std::numeric_limits<double>::infinity(), kMaxEdgeRegionRatio},
      s.EdgeRegionThreRatio);
    v(SettingKey{"NoiseReductionMode", "0 none; bit 0 removes dark specks, bit 1 light specks", 0, kLastNoiseMode},
      s.NoiseReductionMode);
    v(SettingKey{"NoiseReductionThre", "replaces noiseArea (pixels at 600 dpi) when positive"},
      s.NoiseReductionThre);
    v(SettingKey{"BlackEdgeAdjust", "replaces blackEdgeShift when not negative"}, s.BlackEdgeAdjust);
    v(SettingKey{"WhiteEdgeAdjust", "replaces whiteEdgeShift when not negative"}, s.WhiteEdgeAdjust);
    v(SettingKey{"ProcessMode", "0 page, 1 tree, 2 own thresholds, 3 local variance", 0, kModeLocalVariance},
      s.ProcessMode);
}

}  // namespace vrx
