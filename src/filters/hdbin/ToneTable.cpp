// Tone table from the two-knot curve.
//
// Knots are taken as signed 16-bit levels; every segment loop is limited to
// the table's 256 entries, so knots outside 0 <= x1 < x2 <= 255 only leave
// entries unwritten.  Each double is limited to the int32 range (NaN as 0)
// before it becomes an integer, of which the low 8 bits are stored.  A
// falling middle segment with a fractional exponent yields NaN, hence 0.
#include "filters/hdbin/ToneTable.h"

#include <algorithm>
#include <cmath>

#include "core/SafeConvert.h"

namespace vrx {

namespace {
constexpr int kTop = 255;

uint8_t Low8(double v) { return static_cast<uint8_t>(TruncToInt32(v)); }

// Loop bounds [from, to] limited to the table.
template <typename Body>
void ForLevels(int from, int to, Body&& body) {
    for (int i = std::max(from, 0); i <= std::min(to, kTop); ++i) body(i);
}
}  // namespace

Result BuildToneTable(const HDbinToneCurve& curve, uint8_t (&table)[kGrayLevels]) {
    const int x1 = static_cast<int16_t>(curve.curveX1);
    const int y1 = static_cast<int16_t>(curve.curveY1);
    const int x2 = static_cast<int16_t>(curve.curveX2);
    const int y2 = static_cast<int16_t>(curve.curveY2);

    const double a = x1 == 0 ? 0.0 : static_cast<double>(y1) / x1;
    const double b = (y2 == y1 || x2 == x1) ? 0.0 : static_cast<double>(y2 - y1) / (x2 - x1);
    const double c = (y2 == kTop || x2 == kTop) ? 0.0 : static_cast<double>(kTop - y2) / (kTop - x2);
    const double e = curve.curveGamma == 0.0 ? 0.0 : 1.0 / curve.curveGamma;
    if (b == 0.0 && e == 0.0) return kInvalid;

    ForLevels(0, x1, [&](int i) { table[i] = Low8(i * a); });
    ForLevels(x1 + 1, x2, [&](int i) {
        const double v = kTop * std::pow(((i - x1) * b) / kTop, e) + y1;
        table[i] = v >= y2 ? static_cast<uint8_t>(y2) : Low8(v);
    });
    ForLevels(x2 + 1, kTop, [&](int i) {
        const double v = (i - x2) * c + y2;
        table[i] = v > kTop ? static_cast<uint8_t>(kTop) : Low8(v);
    });
    return kOk;
}

}  // namespace vrx
