// The table of colour constants by mode.  Mode 3 takes green alone as
// luminance.
#include "filters/ade/AdeColourConstants.h"

namespace vrx {

namespace {
constexpr AdeColourConstants kByMode[] = {
    // weightR, weightG, weightB, coefR, coefB, maxCr, maxCb
    {206, 612, 206, 344, 344, 204, 204},
    {340, 344, 340, 1012, 1012, 171, 171},
    {306, 612, 106, 512, 178, 179, 229},
    {0, 1024, 0, 0, 0, 255, 255},
};
constexpr int16_t kModeCount = static_cast<int16_t>(sizeof kByMode / sizeof kByMode[0]);
}  // namespace

bool ColourConstantsForMode(int16_t mode, AdeColourConstants& out) {
    if (mode < 0 || mode >= kModeCount) return false;
    out = kByMode[mode];
    return true;
}

}  // namespace vrx
