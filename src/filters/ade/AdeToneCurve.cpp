// Tone curve of the ADE filter, step by step.  Double expressions are
// evaluated in the order written; the build forbids contraction.
#include "filters/ade/AdeToneCurve.h"

#include <algorithm>
#include <cmath>

#include "core/SafeConvert.h"

namespace vrx {

namespace {
constexpr double kTailFraction = 0.00025;  // 0.025 % of the page
constexpr int32_t kBlackCap = 75;
constexpr int32_t kMarginCap = 40;
constexpr int32_t kMaxLevel = 255;
constexpr double kFullScale = 255.0;
constexpr int64_t kContrastSteps = 127;  // contrast 100 moves the ends by 127 levels
constexpr int64_t kContrastPercent = 100;
constexpr double kLighteningExponent = 9.0 / 11.0;
constexpr double kGammaFloor = 1.0;
constexpr double kGammaCeiling = 2.0;
constexpr int32_t kGammaSwitchOn = 1;
}  // namespace

int32_t PeakIndex(const uint32_t* counts, uint32_t size) {
    uint32_t best = 0;
    for (uint32_t i = 1; i < size; ++i)
        if (counts[i] > counts[best]) best = i;
    return static_cast<int32_t>(best);
}

LumaStatistics ReadLumaStatistics(const Histogram& h, uint32_t width, uint32_t height) {
    LumaStatistics s;
    const int64_t tail = TruncToInt32((static_cast<double>(width) * kTailFraction) * static_cast<double>(height));
    s.peak = PeakIndex(h, kCurveLevels);

    uint64_t weighted = 0;
    for (uint32_t i = 0; i < kCurveLevels; ++i) weighted += static_cast<uint64_t>(i) * h[i];
    s.mean = static_cast<int64_t>(weighted / (static_cast<uint64_t>(width) * height));

    int64_t running = 0;
    for (int32_t i = 0; i <= kMaxLevel; ++i) {
        running += h[i];
        if (running >= tail) {
            s.black = std::min(i, kBlackCap);
            break;
        }
    }
    running = 0;
    for (int32_t i = kMaxLevel; i >= 0; --i) {
        running += h[i];
        if (running >= tail) {
            s.white = i;
            break;
        }
    }
    return s;
}

namespace {
bool WithinTolerance(int32_t peak, int32_t centre, int32_t tolerance) {
    return centre - tolerance <= peak && peak <= centre + tolerance;
}

// 1 / ((W' / (W' - black)) * gammaFactor).
double CurveExponent(int32_t whitePoint, int32_t black, double gammaFactor) {
    const double stretch = static_cast<double>(whitePoint) / static_cast<double>(whitePoint - black);
    return 1.0 / (stretch * gammaFactor);
}

// A white point at or below the black point would divide by zero or raise a
// negative number to a fractional power; it is moved just above black.
int32_t AboveBlack(int32_t whitePoint, int32_t black) { return whitePoint <= black ? black + 1 : whitePoint; }
}  // namespace

TonePoint ChooseTonePoint(const LumaStatistics& s, const ADEParamRecord& param, const ColourPeaks* colour) {
    TonePoint point;
    if (s.peak <= s.mean) {
        // Dark-dominant page: white from the brightest tail.
        point.whitePoint = AboveBlack(std::max(s.white - param.whiteMargin, static_cast<int32_t>(param.whiteMin)), s.black);
        point.exponent = CurveExponent(point.whitePoint, s.black, param.gammaFactor);
        return point;
    }
    const bool neutralBackground =
        colour == nullptr || (WithinTolerance(colour->peakCb, colour->maxCb, param.bgCbTolerance) &&
                              WithinTolerance(colour->peakCr, colour->maxCr, param.bgCrTolerance));
    if (neutralBackground) {
        // Light background: white a margin below the background peak, the
        // margin doubled on a bright page.
        const int32_t k = param.meanLimit <= s.mean ? 2 : 1;
        const int32_t margin = std::min(k * param.whiteMargin - s.peak + s.white, kMarginCap);
        point.whitePoint = AboveBlack(std::max(s.peak - margin, static_cast<int32_t>(param.whiteMin)), s.black);
        point.exponent = CurveExponent(point.whitePoint, s.black, param.gammaFactor);
        return point;
    }
    // Coloured background: white at the background, a gamma of its own.
    point.colouredBackground = true;
    point.whitePoint = AboveBlack(std::max(s.peak, static_cast<int32_t>(param.whiteMin)), s.black);
    double g = kGammaCeiling;
    if (s.peak != 0) {
        g = static_cast<double>(param.colourBgGammaRef) / static_cast<double>(s.peak) * param.colourBgGammaFactor;
        g = std::clamp(g, kGammaFloor, kGammaCeiling);
    }
    point.exponent = 1.0 / g;
    return point;
}

void BuildCurve(int32_t black, const TonePoint& point, Curve& curve) {
    const double span = static_cast<double>(point.whitePoint - black);
    for (int32_t i = 0; i < static_cast<int32_t>(kCurveLevels); ++i) {
        if (i < black) {
            curve[i] = i - black;
        } else {
            const double x = static_cast<double>(i - black) / span;
            curve[i] = TruncToInt32(std::pow(x, point.exponent) * kFullScale);
        }
    }
}

void ApplyCallerAdjustments(int32_t brightness, int32_t contrast, int32_t gammaSwitch, Curve& curve) {
    // Formed in 64 bits so that any contrast argument is defined; within
    // -100 .. 100 this is the plain 32-bit arithmetic.
    const int64_t c = static_cast<int64_t>(contrast) * kContrastSteps / kContrastPercent;
    if (contrast >= 0) {
        const double scale = kFullScale / static_cast<double>(kMaxLevel - 2 * c);
        for (int32_t& entry : curve)
            entry = TruncToInt32((static_cast<double>(entry) - static_cast<double>(c)) * scale +
                                 static_cast<double>(brightness));
    } else {
        const double scale = static_cast<double>(kMaxLevel + 2 * c) / kFullScale;
        const double shift = static_cast<double>(static_cast<int64_t>(brightness) - c);
        for (int32_t& entry : curve) entry = TruncToInt32(static_cast<double>(entry) * scale + shift);
    }
    if (gammaSwitch == kGammaSwitchOn) {
        for (int32_t& entry : curve)
            entry = entry < 0 ? 0
                              : TruncToInt32(std::pow(static_cast<double>(entry) / kFullScale, kLighteningExponent) *
                                             kFullScale);
    }
}

void LimitToTable(const Curve& curve, uint8_t (&table)[kCurveLevels]) {
    for (uint32_t i = 0; i < kCurveLevels; ++i) table[i] = static_cast<uint8_t>(std::clamp(curve[i], 0, kMaxLevel));
}

TonePoint MakeToneTable(const LumaStatistics& stats, const ADEParamRecord& param, const ColourPeaks* colour,
                        int32_t brightness, int32_t contrast, int32_t gammaSwitch, uint8_t (&table)[kCurveLevels]) {
    const TonePoint point = ChooseTonePoint(stats, param, colour);
    Curve curve;
    BuildCurve(stats.black, point, curve);
    ApplyCallerAdjustments(brightness, contrast, gammaSwitch, curve);
    LimitToTable(curve, table);
    return point;
}

}  // namespace vrx
