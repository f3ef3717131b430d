// Knee and floor curves (see CFToneCurves.h).
#include "filters/colorfilter/CFToneCurves.h"

#include <algorithm>
#include <cmath>

namespace vrx {

namespace {
constexpr double kTop = 255.0;
constexpr double kPercent = 100.0;
constexpr double kMostOffset = 100.0;
}  // namespace

// The limits come before the cast because converting a NaN or out-of-range double to a byte is
// undefined. Callers add 0.5, so truncation rounds to nearest.
uint8_t CurveLevel(double v) {
    if (!(v > 0.0)) return 0;  // NaN too
    if (v >= kTop) return static_cast<uint8_t>(kWhite);
    return static_cast<uint8_t>(v);
}

Result KneeCurve(uint16_t a, uint16_t b, uint16_t c, double gamma, ToneCurve& curve) {
    // A refusal leaves the curve untouched; γ = 1 would make the exponents below divide by zero.
    if (a == 0 || b == 0 || gamma == 0.0 || gamma == 1.0 || gamma < 0.0) return kInvalid;
    const double k = 1.0 / ((static_cast<double>(b) / a) * gamma);
    // The power curve has slope 1 where ((i - c) / 255)^(γ - 1) = k: a = b, c = 0, γ = 2 give k =
    // 0.5 and x0 = 127.5.
    const double xs = std::pow(k, 1.0 / (gamma - 1.0));
    const double slope = kTop * b / a;
    const double x0 = kTop * xs + c;
    const double ys = std::pow(k, gamma / (gamma - 1.0));

    curve.level[0] = 0;
    int32_t i = 1;
    if (x0 > 1.0)
        for (; i <= kWhite && i < x0; ++i) curve.level[i] = static_cast<uint8_t>(i);
    // Makes the power curve pass through (x0, x0). Since x0 is at least c, pow gets no negative
    // base.
    const double lift = x0 - ys * slope;
    for (; i <= kWhite; ++i)
        curve.level[i] = CurveLevel(std::pow((i - static_cast<double>(c)) / kTop, gamma) * slope + lift + 0.5);
    return kOk;
}

ToneCurve FloorCurve(uint16_t knee, uint16_t floor, double gamma1, double gamma2) {
    const int32_t a = std::min<int32_t>(knee, kWhite);
    const double b = floor;
    auto upper = [&](int32_t i) { return CurveLevel(std::pow(i / kTop, gamma1) * (kTop - b) + b + 0.5); };
    ToneCurve curve;
    // Nothing lies below a knee of 0, and atKnee would divide by a power of 0.
    if (a == 0) {
        curve.level[0] = static_cast<uint8_t>(floor & kWhite);
        for (int32_t i = 1; i <= kWhite; ++i) curve.level[i] = upper(i);
        return curve;
    }
    curve.level[0] = 0;
    for (int32_t i = a; i <= kWhite; ++i) curve.level[i] = upper(i);
    // Needs the entry stored above. The lower part reduces to v × (i / a)^γ2: a = 128, v = 155, γ2
    // = 2 give 39 at 64.
    const double v = curve.level[a];
    const double atKnee = v / std::pow(static_cast<double>(a), gamma2);
    const double scale = std::pow(kTop, gamma2 - 1.0);
    for (int32_t i = 1; i < a; ++i)
        curve.level[i] = CurveLevel(std::pow(i / kTop, gamma2) * atKnee * scale * kTop + 0.5);
    return curve;
}

ToneCurve FloorCurveForOffset(const CFRecord4& r, double offset) {
    const double o = std::clamp(offset, -kMostOffset, kMostOffset);
    const double knee = std::min<int32_t>(r.knee, kWhite);
    // The offset is a share of the room on the side it moves to: from knee 100, 20 gives 80 and
    // -20 gives 131.
    const double scale = o >= 0.0 ? knee / kPercent : (kTop - knee) / kPercent;
    const uint8_t moved = CurveLevel(knee - o * scale + 0.5);
    return FloorCurve(moved, r.floor, r.gamma1, r.gamma2);
}

}  // namespace vrx
