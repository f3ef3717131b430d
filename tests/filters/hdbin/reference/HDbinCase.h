// What one differential case of the HD binarization is made of: the values
// written into records 9 and 5 of the parameter file, the keys written into
// the settings file, and writers that turn them into file contents.  The
// resolution tables hold one value per key, so the reference can read them
// with its own plain bracket rule.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ParamFileWriter.h"

namespace vrxtest {

struct HDbinRecord9 {
    std::array<int16_t, 5> meanRadius = {2, 2, 2, 2, 2};
    std::array<int16_t, 5> varianceRadius = {2, 2, 2, 2, 2};
    uint32_t edgeVariance = 200;
    int32_t edgeRatioWord = 1000;  // ten-thousandths
    uint32_t flatVariance = 150;
    int32_t minChildAreaWord = 100;   // pixels at 600 dpi
    int32_t misfitRatioWord = 500;    // ten-thousandths
    uint16_t defaultLevel = 128;
    int16_t mixedRatioWord = 300;  // thousandths
    uint16_t whiteEdgeShift = 10;
    uint16_t blackEdgeShift = 10;
    std::array<int16_t, 5> minRegionSize = {20, 20, 20, 20, 20};
    std::array<int16_t, 5> noiseArea = {4, 4, 4, 4, 4};
};

struct HDbinRecord5 {
    uint16_t x1 = 0;
    uint16_t y1 = 0;
    uint16_t x2 = 255;
    uint16_t y2 = 255;
    int16_t gammaHundredths = 100;
    std::array<int16_t, 5> spare = {0, 0, 0, 0, 0};
};

// One settings-file key: written when `present` or when `raw` is set.
// `raw`, when not empty, is the value text written instead of `value`; then
// `present` and `value` say what reading it must give (absent: the default
// stays).
template <typename T>
struct SettingKey {
    bool present = false;
    T value{};
    std::string raw;
};

struct HDbinSettingsFile {
    bool write = false;  // no file at all when false
    // How the file is written (bits): 1 Windows line ends, 2 blanks and tabs
    // around keys and values, 4 every key first with a decoy value, 8 letters
    // after every number, 16 lines that look like comments or keys but are not.
    uint32_t style = 0;
    SettingKey<uint32_t> thresholdBG;
    SettingKey<int32_t> thresholdAdjustFG;
    SettingKey<int32_t> thresholdAdjustBG;
    SettingKey<uint32_t> edgeSensitivity;
    SettingKey<double> edgeRegionThreRatio;
    SettingKey<uint32_t> noiseReductionMode;
    SettingKey<int32_t> noiseReductionThre;
    SettingKey<int32_t> blackEdgeAdjust;
    SettingKey<int32_t> whiteEdgeAdjust;
    SettingKey<uint32_t> processMode;
};

constexpr uint16_t kHDbinSection = 7;

Bytes HDbinParamFile(const HDbinRecord9& r9, const HDbinRecord5& r5);
std::string HDbinSettingsText(const HDbinSettingsFile& s);

}  // namespace vrxtest
