// Background level, spread and levelling table.
//
// Per quadrant: C[i] counts the cells whose maximum is i or brighter.  The
// top of the distribution is the highest level above a small tail; from
// 92 % of it downwards, each candidate lower bound a gives three quartile
// levels of the counts above a, refined by linear interpolation inside
// their bins.  The candidate whose quartiles are most evenly spaced (the
// most symmetric peak) marks the background's extent, and the background
// is placed between the mode and that extent.
#include "filters/hdbin/BackgroundLevel.h"

#include <algorithm>
#include <cmath>

#include "core/SafeConvert.h"

namespace vrx {

namespace {
constexpr double kTailShare = 0.0015;      // share of samples ignored at the top
constexpr double kLowFactor = 0.92;        // lowest candidate, relative to the top
constexpr double kMinBinShare = 0.005;     // a median bin needs this share of samples
constexpr double kInitialScore = 255.0;
constexpr double kGoodScore = 1.0;         // stop once the quartiles are this even
constexpr int kMaxSpread = 32;

int RoundedShare(int64_t n, double share) { return TruncToInt32(n * share + 0.5); }

// Counts at or above each level: C[i] = h[i] + ... + h[250].
void TopCumulative(const LevelHistogram& h, int64_t (&c)[kBrightestCounted + 1]) {
    int64_t sum = 0;
    for (int i = kBrightestCounted; i >= 0; --i) {
        sum += h[i];
        c[i] = sum;
    }
}

// The first i going down from `from` to a + 1 with C[i] > q, else a.
int WalkDown(const int64_t (&c)[kBrightestCounted + 1], int from, int a, int64_t q) {
    for (int i = from; i > a; --i)
        if (c[i] > q) return i;
    return a;
}

// Quartile position refined inside its bin; offsets beyond half a bin are
// not trusted.
double RefinedPosition(const int64_t (&c)[kBrightestCounted + 1], const LevelHistogram& h, int x,
                       int64_t q) {
    if (h[x] == 0) return x;
    const double e = (c[x] - q - 0.5 * h[x]) / h[x];
    return (e > 0.5 || e < -0.5) ? x : x + e;
}
}  // namespace

uint8_t QuadrantBackground(const LevelHistogram& h, uint8_t m) {
    int p = m;
    if (m <= kBrightestCounted) {
        uint32_t most = 0;
        for (int i = m; i <= kBrightestCounted; ++i)
            if (h[i] > most) {
                most = h[i];
                p = i;
            }
    }
    int64_t c[kBrightestCounted + 1];
    TopCumulative(h, c);
    const int64_t n = c[0];

    const int64_t tail = RoundedShare(n, kTailShare);
    int hi = m - 1;  // signed: an empty quadrant has no top
    for (int i = kBrightestCounted; i >= m; --i)
        if (c[i] > tail) {
            hi = i;
            break;
        }
    const int lo = static_cast<uint8_t>(TruncToInt32(hi * kLowFactor + 0.5));

    double best = kInitialScore;
    int bestA = lo, bestX3 = lo, bestX2 = hi;
    const int64_t minBin = RoundedShare(n, kMinBinShare);
    for (int a = lo; a >= m; --a) {
        const int64_t q1 = c[a] / 4, q2 = c[a] / 2, q3 = (3 * c[a]) / 4;
        const int x1 = WalkDown(c, hi, a, q1);
        const int x2 = WalkDown(c, x1, a, q2);
        const int x3 = WalkDown(c, x2, a, q3);
        if (x3 < a + (hi - a) / 4 || h[x2] < minBin) continue;
        const double p1 = RefinedPosition(c, h, x1, q1);
        const double p2 = RefinedPosition(c, h, x2, q2);
        const double p3 = RefinedPosition(c, h, x3, q3);
        const double score = std::fabs((p3 - p2) - (p2 - p1));
        if (score < best) {
            best = score;
            bestA = a;
            bestX2 = x2;
            bestX3 = x3;
        }
        if (best < kGoodScore) break;
    }

    int bg;
    if (p < bestA)
        bg = bestX2;
    else if (p >= bestX3)
        bg = p;
    else
        bg = ((bestX3 - p) * bestX2 + (p - bestA) * p) / (bestX3 - bestA);
    return static_cast<uint8_t>(bg);
}

uint8_t PageBackground(const LevelHistogram (&quadrants)[kQuadrants], uint8_t m) {
    uint8_t b = m;
    for (const LevelHistogram& h : quadrants) b = std::max(b, std::max(QuadrantBackground(h, m), m));
    return b;
}

uint8_t BackgroundSpread(const LevelHistogram (&quadrants)[kQuadrants], uint8_t background) {
    uint64_t n = 0, s1 = 0, s2 = 0;
    for (const LevelHistogram& h : quadrants)
        for (uint64_t i = background; i <= kBrightestCounted; ++i) {
            n += h[i];
            s1 += i * h[i];
            s2 += i * i * h[i];
        }
    if (n == 0) return 0;
    const double mean = static_cast<double>(s1) / static_cast<double>(n);
    const double e2 = static_cast<double>(s2 / n);
    const double variance = e2 - mean * mean;
    const double sigma = variance < 0.0 ? 0.0 : std::sqrt(variance);
    const uint8_t k = static_cast<uint8_t>(TruncToInt32(3 * sigma + 0.5));
    return static_cast<uint8_t>(std::min<int>(k, kMaxSpread));
}

void BuildLevellingTable(uint8_t background, uint8_t spread, uint8_t m, uint8_t (&t)[kLevelCount]) {
    const int k = std::min<int>(spread, background / 2);
    const int d = background - k;
    for (int i = 0; i < kLevelCount; ++i) t[i] = static_cast<uint8_t>(i);
    if (d == 0) return;
    const int e = std::min(d + 2 * k, kLevelCount - 1);
    for (int i = d; i < e; ++i) t[i] = static_cast<uint8_t>(std::max<int>(d - (i - d) / 2, m));
    for (int i = e; i < kLevelCount; ++i) t[i] = static_cast<uint8_t>(std::max<int>(d - k, m));

    const double g = static_cast<double>(d + k) / d;
    for (int i = k; i < 2 * k; ++i) {
        const double r = static_cast<double>(i - k) / k;
        t[i] = static_cast<uint8_t>(std::min(kLevelCount - 1, TruncToInt32(r * g * t[i] + (1 - r) * i + 0.5)));
    }
    for (int i = 2 * k; i < kLevelCount; ++i)
        t[i] = static_cast<uint8_t>(std::min(kLevelCount - 1, TruncToInt32(t[i] * g + 0.5)));
}

}  // namespace vrx
