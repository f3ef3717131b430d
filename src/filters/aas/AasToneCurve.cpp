// Tone curve step by step; double expressions in the order written, every
// conversion to an integer truncated toward zero (limited to 32 bits first).
#include "filters/aas/AasToneCurve.h"

#include "core/SafeConvert.h"

namespace vrx {

namespace {
constexpr double kFullScale = 255.0;
constexpr double kBrightnessScale = 160.0;  // brightness 160 moves the curve by its top
constexpr double kContrastSteps = 127.0;    // contrast 100 moves each end by 127 levels
constexpr double kContrastPercent = 100.0;
constexpr int32_t kSpan = 255;

int32_t BaseLevel(int32_t i, uint8_t dark, uint8_t threshold) {
    if (threshold > dark) return TruncToInt32((i - dark) * (kFullScale / (threshold - dark)));
    if (threshold < dark) return TruncToInt32((i - threshold) * (kFullScale / (dark - threshold)));
    return i;
}

struct Line {
    double slope = 0.0;
    int64_t shift = 0;
    int64_t origin = 0;
};

int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Slope, shift and origin from the 16-bit offset b and the contrast steps c.
// The slope's terms are the curve's end points as 16-bit values.
Line ContrastLine(int16_t b, int64_t c) {
    Line line;
    int16_t numerator = 0;
    int16_t denominator = 0;
    if (c >= 0) {
        numerator = Wrap16(Wrap16(b + kSpan) - b);
        denominator = Wrap16(Wrap16(kSpan - c) - c);
        line.shift = b;
        line.origin = c;
    } else {
        numerator = Wrap16(Wrap16(b + c + kSpan) - Wrap16(b - c));
        denominator = Wrap16(kSpan);
        line.shift = b - c;
        line.origin = 0;
    }
    if (numerator != 0 && denominator != 0) line.slope = static_cast<double>(numerator) / denominator;
    return line;
}
}  // namespace

void BuildAasToneCurve(uint8_t darkPoint, uint8_t pageThreshold, int32_t brightness, int32_t contrast,
                       ToneCurve& curve) {
    int32_t base[kGrayLevels];
    for (int32_t i = 0; i < static_cast<int32_t>(kGrayLevels); ++i) base[i] = BaseLevel(i, darkPoint, pageThreshold);

    const int32_t offset = pageThreshold != darkPoint
                               ? TruncToInt32(base[kWhite] / kBrightnessScale * brightness)
                               : brightness;
    const int32_t steps = TruncToInt32(contrast * kContrastSteps / kContrastPercent);
    const Line line = ContrastLine(Wrap16(offset), steps);

    for (uint32_t i = 0; i < kGrayLevels; ++i) {
        const double level = static_cast<double>(base[i] - line.origin) * line.slope + static_cast<double>(line.shift);
        curve[i] = static_cast<uint8_t>(ClampGray(TruncToInt32(level)));
    }
}

}  // namespace vrx
