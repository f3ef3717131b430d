// The plain HD binarization; see HDbinReference.h.  Each stage is written as
// the direct loop over the page or the region records that its rule
// describes, with the integer widths of the rule and nothing precomputed.
#include "HDbinReference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <set>

#include "ReferenceLabeling.h"

namespace vrxtest {

// Turns a gray page into a one-bit page in which a set bit is light. Create fills the parameters,
// settings and tone table, ApplyOverride may then shift some of them, and Process does the work,
// so Create has to succeed first. Process tone-maps the source in place, flags pixels of high
// local variance, groups flagged and unflagged pixels into regions, finds a threshold per region
// from its neighbours and its own histogram, paints the bits and finally flips small specks.
// Process mode 3 skips the regions and decides pixel by pixel. The coverage counters record which
// branches ran and have no effect on the result.
RefCoverage g_refCoverage;

namespace {

using Histogram = std::array<uint32_t, 256>;
// The variance test multiplies by n * n. With n = 2^24 that is 2^48, so a flatVariance of 65536 or
// more would already overflow 64 bits.
__extension__ typedef unsigned __int128 Wide;  // exact n * S2 - S1^2 for any flatVariance

// Regions above this many pixels take their mean and variance in double
// precision; smaller ones exactly.
constexpr uint32_t kExactRegionLimit = 16777216;

// Must stay in ascending order, because Stepped takes the first key that is not below the
// resolution.
constexpr std::array<int16_t, 5> kKeys = {150, 200, 300, 400, 600};

// The value at the upper bracket of the standard keys.
int16_t Stepped(uint32_t resolution, const std::array<int16_t, 5>& values) {
    // Only the low 16 bits count, read as signed. 250 selects the entry for 300, while 40000
    // becomes -25536 and selects the first entry.
    const int16_t r = static_cast<int16_t>(resolution & 0xFFFFu);
    for (size_t i = 0; i < 5; ++i)
        if (r <= kKeys[i]) return values[i];
    // Resolutions above the last key share its value.
    return values[4];
}

// Saturating conversion. A plain cast of NaN or of a value outside the int32 range is undefined in
// C++, so those cases are settled before the cast.
int32_t ToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Wraps instead of saturating: 256 gives 0 and -1 gives 255. Going through unsigned keeps this
// well defined for negative values.
uint8_t Low8(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu); }

// ---------------------------------------------------------------- tone table

bool BuildTone(const HDbinRecord5& r5, uint8_t table[256]) {
    // The curve has three parts: a line from the origin to (x1, y1), a gamma curve up to (x2, y2),
    // and a line from there to (255, 255). The coordinates are read as signed 16-bit, so a word
    // above 32767 is negative and its part of the curve may be empty.
    const int32_t x1 = static_cast<int16_t>(r5.x1), y1 = static_cast<int16_t>(r5.y1);
    const int32_t x2 = static_cast<int16_t>(r5.x2), y2 = static_cast<int16_t>(r5.y2);
    const double gamma = r5.gammaHundredths / 100.0;
    // Each slope falls back to 0 where its divisor would be 0, so no infinity reaches the table.
    const double a = x1 == 0 ? 0.0 : static_cast<double>(y1) / static_cast<double>(x1);
    const double b = (y2 == y1 || x2 == x1) ? 0.0 : static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1);
    const double c = (y2 == 255 || x2 == 255) ? 0.0 : static_cast<double>(255 - y2) / static_cast<double>(255 - x2);
    const double e = gamma == 0.0 ? 0.0 : 1.0 / gamma;
    // A flat middle part together with a zero gamma is refused before table is touched. Create
    // turns the false into a parameter error.
    if (b == 0.0 && e == 0.0) return false;
    // The three loops meet without gap or overlap when x1 <= x2, and the limits 0 and 255 keep the
    // index inside the table whatever the record holds.
    for (int32_t i = 0; i <= std::min(x1, 255); ++i) table[i] = Low8(ToInt32(i * a));
    for (int32_t i = std::max(x1 + 1, 0); i <= std::min(x2, 255); ++i) {
        // With x1 = y1 = 0, x2 = y2 = 255 and a gamma of 1.00 this is the identity. If b is
        // negative and e is not a whole number, pow yields NaN, which fails the comparison below
        // and becomes 0 in ToInt32.
        const double v = 255.0 * std::pow(((i - x1) * b) / 255.0, e) + y1;
        // Stopping at y2 keeps the curve from passing the start of the last line.
        table[i] = v >= y2 ? Low8(y2) : Low8(ToInt32(v));
    }
    for (int32_t i = std::max(x2 + 1, 0); i <= 255; ++i) {
        // Continues from y2. With y2 = 255 the slope is 0 and the rest of the table stays at 255.
        const double v = (i - x2) * c + y2;
        table[i] = v > 255 ? 255 : Low8(ToInt32(v));
    }
    return true;
}

// ---------------------------------------------------------------- page access

struct Gray {
    // Holds a reference, so copies of a Gray write to the same bytes and the vector must outlive
    // them. Nothing checks x or y. The row offset is computed in size_t so that large pages do not
    // overflow 32 bits.
    std::vector<uint8_t>& bytes;
    uint32_t rowBytes;
    uint8_t& at(uint32_t x, uint32_t y) { return bytes[static_cast<size_t>(y) * rowBytes + x]; }
};

// ---------------------------------------------------------------- levelling

uint8_t ContrastWeight(int32_t d) {
    // Flat cells get full weight and busy ones about half: a spread of 32 gives 255, 33 gives 251,
    // 63 gives 131 and anything above gives 127.
    if (d <= 32) return 255;
    if (d <= 63) return static_cast<uint8_t>(255 - 4 * (d - 32));
    return 127;
}

// Background of one quadrant histogram.
int32_t QuadrantBackground(const Histogram& hq, int32_t m) {
    // p is the most frequent level from m to 250. The strict comparison keeps the darkest level on
    // a tie, and an empty histogram leaves p at m.
    int32_t p = m;
    if (m <= 250) {
        uint32_t best = 0;
        for (int32_t i = m; i <= 250; ++i)
            if (hq[static_cast<size_t>(i)] > best) {
                best = hq[static_cast<size_t>(i)];
                p = i;
            }
    }
    // C[i] is the number of cells at levels i to 250, so it never grows with i. The searches below
    // rely on that when they walk down to the first level whose count exceeds a target.
    int64_t C[251];
    int64_t run = 0;
    for (int32_t i = 250; i >= 0; --i) {
        run += hq[static_cast<size_t>(i)];
        C[i] = run;
    }
    const int64_t N = C[0];
    // Ignores the brightest 0.15 percent: with N = 2000 the tail is 3, and hi is the highest level
    // with more than 3 cells at or above it. An empty histogram leaves hi at m - 1.
    const int64_t tail = static_cast<int64_t>(static_cast<double>(N) * 0.0015 + 0.5);
    int32_t hi = m - 1;
    for (int32_t i = 250; i >= m; --i)
        if (C[i] > tail) {
            hi = i;
            break;
        }
    // The search for the lower end of the background peak starts at 92 percent of hi, so hi = 200
    // gives 184. If that lies below m the search is skipped and the defaults for A, X2 and X3
    // stand.
    const int32_t lo = Low8(static_cast<int32_t>(hi * 0.92 + 0.5));
    double bestScore = 255.0;
    int32_t A = lo, X3 = lo, X2 = hi;
    const int64_t minPeak = static_cast<int64_t>(static_cast<double>(N) * 0.005 + 0.5);
    if (lo >= m) {
        // Tries lower ends a from bright to dark. Counted from the bright end, x[0], x[1] and x[2]
        // are the levels where a quarter, a half and three quarters of the cells above a are
        // passed. Each search starts at the previous result, since the targets only rise.
        for (int32_t a = lo; a >= m; --a) {
            const int64_t q[3] = {C[a] / 4, C[a] / 2, (3 * C[a]) / 4};
            int32_t x[3];
            int32_t from = hi;
            for (int j = 0; j < 3; ++j) {
                x[j] = a;
                for (int32_t i = from; i >= a + 1; --i)
                    if (C[i] > q[j]) {
                        x[j] = i;
                        break;
                    }
                from = x[j];
            }
            double P[3];
            for (int j = 0; j < 3; ++j) {
                const uint32_t hx = hq[static_cast<size_t>(x[j])];
                double ej = 0.0;
                if (hx != 0) {
                    // Places the quartile inside its level, treating the cells of a level as
                    // spread evenly. With C = 65, q = 50 and hx = 20 the offset is (15 - 10) / 20
                    // = 0.25. Offsets beyond half a level are dropped.
                    ej = (static_cast<double>(C[x[j]] - q[j]) - 0.5 * hx) / hx;
                    if (ej > 0.5 || ej < -0.5) ej = 0.0;
                }
                P[j] = x[j] + ej;
            }
            // A candidate counts only if its darkest quartile lies at least a quarter of the way
            // from a to hi and its median level holds at least 0.5 percent of the cells. This
            // rejects a long dark tail and a median that falls in a gap.
            const bool accepted = x[2] >= a + (hi - a) / 4 && static_cast<int64_t>(hq[static_cast<size_t>(x[1])]) >= minPeak;
            if (!accepted) continue;
            // Compares the gaps on the two sides of the median. A symmetric peak scores 0, so the
            // lowest score marks the best cut between background and darker content.
            const double score = std::fabs((P[2] - P[1]) - (P[1] - P[0]));
            if (score < bestScore) {
                bestScore = score;
                A = a;
                X2 = x[1];
                X3 = x[2];
            }
            // A difference below one level is good enough, so darker cuts are not tried.
            if (bestScore < 1.0) break;
        }
    }
    // Below A the mode is not part of the peak and the median is used, from X3 up the mode itself
    // is used, and between them the result slides from one to the other. With A = 180, X3 = 200,
    // X2 = 210 and p = 190 it is (10 * 210 + 10 * 190) / 20 = 200. The divisor is positive because
    // A <= p < X3.
    int32_t bg;
    if (p < A)
        bg = X2;
    else if (p >= X3)
        bg = p;
    else
        bg = ((X3 - p) * X2 + (p - A) * p) / (X3 - A);
    return Low8(bg);
}

void BuildLevelTable(int32_t B, int32_t k, int32_t m, uint8_t T[256]) {
    // Builds the table that evens out levels around the background B with spread k. Limiting k to
    // B / 2 keeps D, the lower edge of the background band, at no less than half of B.
    if (k > B / 2) ++g_refCoverage.clampedLevel;
    k = std::min(k, B / 2);
    const int32_t D = Low8(B - k);
    // Happens only for B = 0. The identity avoids dividing by D below.
    if (D == 0) {
        for (int32_t i = 0; i < 256; ++i) T[i] = static_cast<uint8_t>(i);
        return;
    }
    // Inside the band the output falls by half a level per level, and above it stays at D - k, but
    // never below m. With B = 200 and k = 10, level 190 stays 190, 200 becomes 185 and 210 and
    // above become 180, before the gain.
    const int32_t E = std::min(D + 2 * k, 255);
    for (int32_t i = 0; i < D; ++i) T[i] = static_cast<uint8_t>(i);
    for (int32_t i = D; i < E; ++i) T[i] = static_cast<uint8_t>(std::max<int32_t>(Low8(D - (i - D) / 2), m));
    for (int32_t i = E; i <= 255; ++i) T[i] = static_cast<uint8_t>(std::max<int32_t>(Low8(D - k), m));
    // The gain lifts D back to B. In the example it is 200 / 190, so 190 becomes 200 and 200
    // becomes 195.
    const double g = static_cast<double>(D + k) / static_cast<double>(D);
    // Fades the gain in from none at k to full at 2k, so the darkest levels stay as they are and
    // no step appears. With k = 0 the loop does not run and the division by k is never reached.
    for (int32_t i = k; i < 2 * k && i <= 255; ++i) {
        const double r = static_cast<double>(i - k) / static_cast<double>(k);
        const int32_t v = static_cast<int32_t>(r * g * T[i] + (1 - r) * i + 0.5);
        T[i] = static_cast<uint8_t>(std::min(255, v));
    }
    // Starts where the fade ends, so no entry receives the gain twice.
    for (int32_t i = 2 * k; i <= 255; ++i) {
        const int32_t v = static_cast<int32_t>(T[i] * g + 0.5);
        T[i] = static_cast<uint8_t>(std::min(255, v));
    }
}

// Divides the page into square cells, estimates the background from the brightest pixel of each
// cell, then blends pixels toward the level table with weights interpolated between cell centres.
// The tone table is applied in the same step, so a return before that step leaves the page without
// tone mapping.
void LevelBackground(Gray page, uint32_t width, uint32_t height, uint32_t resolution, int32_t defaultThreshold,
                     const uint8_t tone[256]) {
    const int32_t m = Low8(defaultThreshold);
    // The cell side is 1/25 of the resolution: 12 pixels at 300, and 1 pixel at 25 or less. Only
    // whole cells count, so a remainder at the right and bottom is not measured.
    const uint32_t f = resolution > 25 ? resolution / 25 : 1;
    const uint32_t W = width / f, H = height / f;
    if (W == 0 || H == 0) return;
    std::vector<uint8_t> cell(static_cast<size_t>(W) * H);
    Histogram hist[4] = {};
    // Rounding the half up keeps both quadrant indices at 0 or 1: with W = 5 the half is 3, so
    // cells 0 to 2 go left and 3 to 4 right.
    const uint32_t halfW = std::max<uint32_t>((W + 1) / 2, 1), halfH = std::max<uint32_t>((H + 1) / 2, 1);
    for (uint32_t cy = 0; cy < H; ++cy)
        for (uint32_t cx = 0; cx < W; ++cx) {
            int32_t mn = 255, mx = 0;
            for (uint32_t y = cy * f; y < cy * f + f; ++y)
                for (uint32_t x = cx * f; x < cx * f + f; ++x) {
                    mn = std::min<int32_t>(mn, page.at(x, y));
                    mx = std::max<int32_t>(mx, page.at(x, y));
                }
            cell[static_cast<size_t>(cy) * W + cx] = ContrastWeight(mx - mn);
            // The maximum stands for the paper under any print in the cell. Cells darker than m or
            // brighter than 250 say nothing about the background and are left out.
            if (m <= mx && mx <= 250) ++hist[cx / halfW + 2 * (cy / halfH)][static_cast<size_t>(mx)];
        }
    uint32_t counted = 0;
    for (const Histogram& h : hist)
        for (uint32_t v : h) counted += v;
    // Needs more than about a quarter of the cells to show a background. A grid of 100 by 100
    // needs at least 2510.
    if (counted <= (W * H * 64) / 255) return;

    int32_t B = m;
    // The brightest quadrant decides, and the result is never below m.
    for (const Histogram& h : hist) B = std::max(B, std::max(QuadrantBackground(h, m), m));

    uint64_t n = 0, S1 = 0, S2 = 0;
    for (const Histogram& h : hist)
        for (int32_t i = B; i <= 250; ++i) {
            n += h[static_cast<size_t>(i)];
            S1 += static_cast<uint64_t>(i) * h[static_cast<size_t>(i)];
            S2 += static_cast<uint64_t>(i) * static_cast<uint64_t>(i) * h[static_cast<size_t>(i)];
        }
    const double mean = static_cast<double>(S1) / static_cast<double>(n);
    // The division is a whole-number one, so the difference can fall slightly below zero. One cell
    // at 240 and one at 241 give 57840 against 57840.25, which is why sigma is guarded before the
    // square root.
    const double E2 = static_cast<double>(S2 / n);
    const double diff = E2 - mean * mean;
    const double sigma = diff < 0 ? 0.0 : std::sqrt(diff);
    // Three standard deviations, rounded, and at most 32: a sigma of 5 gives k = 15.
    const int32_t k = std::min<int32_t>(Low8(static_cast<int32_t>(3 * sigma + 0.5)), 32);
    uint8_t T[256];
    BuildLevelTable(B, k, m, T);
    ++g_refCoverage.levelled;

    // Blends the pixel with its table value in the ratio w to 255 - w and then applies the tone
    // table. It reads and writes the same byte, so it must run at most once per pixel.
    auto apply = [&](uint32_t x, uint32_t y, int32_t w) {
        uint8_t& v = page.at(x, y);
        v = tone[((T[v] * w + (255 - w) * v) / 255) % 256];
    };
    auto cellAt = [&](uint32_t cx, uint32_t cy) -> int32_t { return cell[static_cast<size_t>(cy) * W + cx]; };

    if (resolution == 200 || resolution == 300 || resolution == 600) {
        // The tiles below span four cell centres and need at least two cells in each direction.
        if (W < 2 || H < 2) return;
        const int32_t s = static_cast<int32_t>(f), hs = s / 2;
        for (uint32_t cy = 0; cy + 1 < H; ++cy)
            for (uint32_t cx = 0; cx + 1 < W; ++cx) {
                const int32_t c00 = cellAt(cx, cy), c01 = cellAt(cx + 1, cy), c10 = cellAt(cx, cy + 1),
                              c11 = cellAt(cx + 1, cy + 1);
                // A tile normally runs from one cell centre to the next. The first tile also takes
                // the strip before the first centre and the last one reaches the page border, so
                // the tiles cover each pixel once. With s = 12 the inner tiles run from offset 6
                // up to, but not including, 18.
                const int32_t r0 = cy == 0 ? 0 : hs;
                const int32_t r1 = cy == H - 2 ? static_cast<int32_t>(height) - s * static_cast<int32_t>(H - 2) : hs + s;
                const int32_t k0 = cx == 0 ? 0 : hs;
                const int32_t k1 = cx == W - 2 ? static_cast<int32_t>(width) - s * static_cast<int32_t>(W - 2) : hs + s;
                for (int32_t r = r0; r < r1; ++r) {
                    // Between centres the vertical weights add up to s, as do the horizontal ones,
                    // which is why the sum is divided by s * s. Outside the outer centres they can
                    // exceed that, and w is limited to 255.
                    const int32_t wy1 = std::max(0, hs + s - r), wy2 = std::max(0, r - hs);
                    const int32_t L = wy1 * c00 + wy2 * c10, R = wy1 * c01 + wy2 * c11;
                    for (int32_t c = k0; c < k1; ++c) {
                        // Unlike wy1, wx1 may go negative right of the last centre. If that makes
                        // the sum negative, the pixel gets full weight.
                        const int32_t wx1 = hs + s - c, wx2 = std::max(0, c - hs);
                        const int32_t num = wx2 * R + wx1 * L;
                        const int32_t w = num < 0 ? 255 : std::min(255, num / (s * s));
                        apply(static_cast<uint32_t>(s) * cx + static_cast<uint32_t>(c),
                              static_cast<uint32_t>(s) * cy + static_cast<uint32_t>(r), w);
                    }
                }
            }
        return;
    }
    // Other resolutions find the surrounding cells anew for each pixel. The last f rows and
    // columns are not visited and keep their value.
    ++g_refCoverage.levelledPerPixel;
    const int32_t fi = static_cast<int32_t>(f), h = fi / 2;
    for (uint32_t y = 0; y + f < height; ++y)
        for (uint32_t x = 0; x + f < width; ++x) {
            // Division truncates toward zero, so pixels before the first centre belong to cell 0
            // and not to cell -1.
            const int32_t cy = (static_cast<int32_t>(y) - h) / fi, cx = (static_cast<int32_t>(x) - h) / fi;
            const int32_t yc = fi * cy + h, xc = fi * cx + h;
            const int32_t yi = static_cast<int32_t>(y), xi = static_cast<int32_t>(x);
            const uint32_t wy1 = static_cast<uint32_t>(std::max(0, yc + fi - yi)), wy2 = static_cast<uint32_t>(std::max(0, yi - yc));
            const uint32_t wx1 = static_cast<uint32_t>(std::max(0, xc + fi - xi)), wx2 = static_cast<uint32_t>(std::max(0, xi - xc));
            // The last cell is its own neighbour, which keeps the lookup inside the grid.
            const uint32_t cx1 = std::min<uint32_t>(static_cast<uint32_t>(cx) + 1, W - 1);
            const uint32_t cy1 = std::min<uint32_t>(static_cast<uint32_t>(cy) + 1, H - 1);
            const uint32_t c00 = static_cast<uint32_t>(cellAt(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)));
            const uint32_t c01 = static_cast<uint32_t>(cellAt(cx1, static_cast<uint32_t>(cy)));
            const uint32_t c10 = static_cast<uint32_t>(cellAt(static_cast<uint32_t>(cx), cy1));
            const uint32_t c11 = static_cast<uint32_t>(cellAt(cx1, cy1));
            // Divides by the actual sum of the weights, so the result remains a true average
            // before the first centre too, where wy1 or wx1 is larger than f.
            const uint32_t w = ((c11 * wx2 + c10 * wx1) * wy2 + (c01 * wx2 + c00 * wx1) * wy1) / ((wx1 + wx2) * (wy1 + wy2));
            apply(x, y, static_cast<int32_t>(std::min<uint32_t>(w, 255)));
        }
}

// ---------------------------------------------------------------- local statistics

struct WindowSums {
    // Sums for one window. Replicated border pixels are counted again, so n is the full window
    // size everywhere, up to 441 for the largest radius Create accepts.
    uint32_t sum;
    uint32_t squares;
    uint32_t n;
};

// Sums over the (2r + 1)^2 window centred on (x, y), rows and columns
// replicated beyond the border.
WindowSums Window(Gray page, uint32_t width, uint32_t height, uint32_t x, uint32_t y, int32_t r) {
    WindowSums s{0, 0, 0};
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
            const int32_t yy = std::clamp(static_cast<int32_t>(y) + dy, 0, static_cast<int32_t>(height) - 1);
            const int32_t xx = std::clamp(static_cast<int32_t>(x) + dx, 0, static_cast<int32_t>(width) - 1);
            const uint32_t v = page.at(static_cast<uint32_t>(xx), static_cast<uint32_t>(yy));
            s.sum += v;
            s.squares += v * v;
            ++s.n;
        }
    return s;
}

// Tests variance >= limit without dividing, as n * squares - sum * sum >= limit * n * n. Both
// products on the left can pass 32 bits, but they wrap alike and their true difference is at most
// about 3.2e9 for n = 441, so the unsigned result is exact. A radius above 10 would break this.
// With n = 441 the right side fits for limits up to 22084.
bool Busy(const WindowSums& s, uint32_t limit) {
    return s.n * s.squares - s.sum * s.sum >= limit * (s.n * s.n);
}

// Weights in 64ths for distances 0 to 3. A pixel at the corner of the window counts as 69 * 69 /
// 4096 = 1.16 times its level, so 200 counts as 232, and a distant pixel must be darker to set the
// minimum.
constexpr uint32_t kDistanceWeight[4] = {64, 65, 67, 69};

// Returns 0 for a pixel in a calm area, 2 for the dark side of an edge and 3 for the light side.
// Bit 1 therefore means edge and bit 0 means light side, and Process tests these bits. Variance
// comes from the processed page, the local extremes from the untouched copy.
uint8_t FlagOf(Gray level, Gray reference, uint32_t width, uint32_t height, uint32_t x, uint32_t y, int32_t v,
               uint32_t limit) {
    if (!Busy(Window(level, width, height, x, y, v), limit)) return 0;
    const int32_t g = reference.at(x, y);
    // Where the 7 by 7 window does not fit, these limits stay and split at mid-gray: 127 gives 2
    // and 128 gives 3.
    int32_t hi = 255, lo = 0;
    if (x >= 3 && x + 3 < width && y >= 3 && y + 3 < height) {
        hi = 0;
        lo = 255;
        for (int32_t dy = -3; dy <= 3; ++dy)
            for (int32_t dx = -3; dx <= 3; ++dx) {
                const uint32_t p = reference.at(static_cast<uint32_t>(static_cast<int32_t>(x) + dx),
                                                static_cast<uint32_t>(static_cast<int32_t>(y) + dy));
                hi = std::max<int32_t>(hi, static_cast<int32_t>(p));
                const uint32_t weighted =
                    std::min<uint32_t>(255, p * kDistanceWeight[std::abs(dy)] * kDistanceWeight[std::abs(dx)] / 4096);
                lo = std::min<int32_t>(lo, static_cast<int32_t>(weighted));
            }
    }
    // The pixel belongs to the nearer extreme, and a tie goes to the light side.
    return hi - g > g - lo ? 2 : 3;
}

// ---------------------------------------------------------------- regions

struct Region {
    // The box limits are inclusive. A value of 0 marks an edge region and 1 a flat one. A count of
    // 0 marks a region absorbed by another, which later steps skip.
    uint32_t top = 0, bottom = 0, left = 0, right = 0, value = 0, count = 0;
    std::vector<RefRun> runs;
    uint32_t index = 0;
    // For an edge region, the number of light-side pixels in its histogram, needed to pool several
    // edges.
    uint32_t samples = 0;
    // -1 means not known yet. Known thresholds lie in 0 to 255 and serve as histogram indices.
    int32_t threshold = -1;
    uint32_t mean = 0xFFFFFFFFu;
    bool isVaried = false;
    bool isSmall = false;
    // Parent and children are pool ids of the opposite kind: flat regions sit in edge regions and
    // the reverse.
    int parent = -1;
    std::vector<int> children;
    bool edgeTable = false;  // histogram in the edge table (else the flat table)
};

class RegionPage {
public:
    // Ids are positions in this vector. Only Take lets it grow, so references from R stay valid
    // during the later steps.
    std::vector<Region> pool;
    std::vector<int> edge, flat, smallEdge, smallFlat;
    std::vector<Histogram> hist;  // by pool id, for edge and flat regions

    Region& R(int id) { return pool[static_cast<size_t>(id)]; }

    // Sorts the labelled frames into four lists by kind and size. A region must have more than
    // minRegionSize pixels to be large. A negative size becomes a huge unsigned number, so then no
    // region is large. The frames are moved from and are not usable afterwards.
    void Take(std::vector<RefFrame>&& frames, int32_t minRegionSize) {
        const uint32_t threshold = static_cast<uint32_t>(minRegionSize);
        for (RefFrame& f : frames) {
            Region r;
            r.top = f.top;
            r.bottom = f.bottom;
            r.left = f.left;
            r.right = f.right;
            r.value = f.value;
            r.count = f.count;
            r.runs = std::move(f.runs);
            const int id = static_cast<int>(pool.size());
            pool.push_back(std::move(r));
            const bool large = f.count > threshold;
            if (f.value == 0)
                (large ? edge : smallEdge).push_back(id);
            else
                (large ? flat : smallFlat).push_back(id);
        }
        hist.assign(pool.size(), Histogram{});
        for (int id : edge) R(id).edgeTable = true;
    }

    std::vector<int> RowIndex(const std::vector<int>& v, uint32_t height) {
        // Later matches overwrite earlier ones, so a row ends up with the last position in v whose
        // region starts at or above it. Nest begins its backward search there.
        std::vector<int> index(height, -1);
        for (uint32_t y = 0; y < height; ++y)
            for (size_t i = 0; i < v.size(); ++i)
                if (R(v[i]).top <= y) index[y] = static_cast<int>(i);
        return index;  // position in v, -1 for none
    }

    void Nest(const std::vector<int>& inner, const std::vector<int>& outer, const std::vector<int>& outerIndex) {
        // Walks back from the last candidate and takes the first whose box encloses the inner box
        // as the parent. Only boxes are compared, with equal borders allowed, so two regions with
        // the same box can become each other's parent.
        for (int a : inner) {
            Region& A = R(a);
            const int b = outerIndex[A.top];
            if (b < 0) continue;
            for (int i = b; i >= 0; --i) {
                const int c = outer[static_cast<size_t>(i)];
                Region& C = R(c);
                if (C.left <= A.left && A.right <= C.right && C.top <= A.top && A.bottom <= C.bottom) {
                    if (A.parent < 0) {
                        A.parent = c;
                        C.children.push_back(a);
                    }
                    break;
                }
            }
        }
    }

    // The first ancestor with a known threshold, -1 if none; stops at a
    // region met before.
    int KnownAncestor(int id) {
        // Without this set, two regions that are each other's parent would keep the walk going for
        // ever.
        std::set<int> seen;
        for (int a = R(id).parent; a >= 0 && seen.insert(a).second; a = R(a).parent)
            if (R(a).threshold >= 0) return a;
        return -1;
    }

    void Inherit(const std::vector<int>& v, int32_t d) {
        for (int id : v) {
            Region& r = R(id);
            // Absorbed regions and thresholds already known are left alone. The rest copy the
            // nearest known ancestor, or take d without one.
            if (r.count == 0 || r.threshold >= 0) continue;
            const int a = KnownAncestor(id);
            r.threshold = a >= 0 ? R(a).threshold : d;
            g_refCoverage.inheritedThresholds += a >= 0;
        }
    }
};

// Sums of levels and squared levels over a histogram, in the type T.
template <typename T>
void Moments(const Histogram& h, T& S1, T& S2) {
    for (unsigned i = 0; i < 256; ++i) {
        S1 += static_cast<T>(i) * h[i];
        S2 += static_cast<T>(i) * i * h[i];
    }
}

// Smallest level whose running sum exceeds n * r (255 when none).
int32_t Percentile(const Histogram& h, uint32_t n, double r) {
    // The limits keep the cast within int64. With n = 200 and r = 0.25 the target is 50, and the
    // result is the level holding the 51st darkest sample. With no samples and r not negative it
    // is 255.
    const double t = static_cast<double>(n) * r;
    const int64_t target = static_cast<int64_t>(std::max(-9e18, std::min(9e18, t)));
    int64_t sum = 0;
    for (int32_t L = 0; L <= 254; ++L) {
        sum += h[static_cast<size_t>(L)];
        if (sum > target) return L;
    }
    return 255;
}

// Tells whether a flat region is small or ragged enough to keep out of the page-wide threshold. L
// is 8/72 of the resolution, rounded, so 300 gives 33, and a box that reaches L in either
// direction is never small.
bool MarkSmallTest(const Region& r, uint32_t resolution) {
    const int64_t L = (8u * resolution + 36u) / 72u;
    const int64_t w = static_cast<int32_t>(r.right - r.left + 1), h = static_cast<int32_t>(r.bottom - r.top + 1);
    if (w >= L || h >= L) return false;
    if (w < 4 || h < 4) return true;
    const double ratio = static_cast<double>(std::min(w, h)) / static_cast<double>(std::max(w, h));
    // Fill of the box times its aspect ratio. A 20 by 20 box with 200 pixels gives 0.5 and is
    // small, as is a full 20 by 10 box.
    return r.count * ratio / static_cast<double>(w * h) < 0.75;
}

// Adds up misfit tables and returns the level with the lowest total. The strict comparison takes
// the darkest level on a tie, so a vote without any table returns 0.
struct Vote {
    std::array<uint32_t, 256> sum{};
    void Add(const Histogram& h) {
        for (size_t i = 0; i < 256; ++i) sum[i] += h[i];
    }
    int32_t Consensus() const {
        uint32_t best = 0xFFFFFFFFu;
        int32_t level = -1;
        for (int32_t i = 0; i < 256; ++i)
            if (sum[static_cast<size_t>(i)] < best) {
                best = sum[static_cast<size_t>(i)];
                level = i;
            }
        return level;
    }
};

}  // namespace

// ---------------------------------------------------------------- set-up

uint32_t HDbinReference::Create(uint32_t resolution, const HDbinRecord9& r9, const HDbinRecord5& r5,
                                const HDbinSettingsFile& ini) {
    // Decodes the records, then overlays the settings, then validates. Members are already changed
    // when an error is returned, so the object is not to be used after one.
    resolution_ = resolution;
    const double s = resolution / 600.0;
    Params& p = params_;
    p.meanRadius = Stepped(resolution, r9.meanRadius);
    p.varianceRadius = Stepped(resolution, r9.varianceRadius);
    p.edgeVariance = r9.edgeVariance;
    p.edgeRatio = r9.edgeRatioWord / 10000.0;
    p.flatVariance = r9.flatVariance;
    // Areas are given for 600 and scale with the square of the resolution: 400 becomes 100 at 300.
    p.minChildArea = ToInt32(r9.minChildAreaWord * s * s);
    p.misfitRatio = r9.misfitRatioWord / 10000.0;
    p.defaultLevel = r9.defaultLevel;
    p.mixedRatio = r9.mixedRatioWord / 1000.0;
    p.whiteEdgeShift = r9.whiteEdgeShift;
    p.blackEdgeShift = r9.blackEdgeShift;
    p.minRegionSize = Stepped(resolution, r9.minRegionSize);
    p.noiseArea = Stepped(resolution, r9.noiseArea);
    // Process overwrites noiseArea on each call, so the decoded value is kept apart as its
    // starting point.
    baseNoiseArea_ = p.noiseArea;

    // Only fields that are present replace a setting.
    if (ini.write) {
        Settings& t = settings_;
        if (ini.thresholdBG.present) t.thresholdBG = ini.thresholdBG.value;
        if (ini.thresholdAdjustFG.present) t.thresholdAdjustFG = ini.thresholdAdjustFG.value;
        if (ini.thresholdAdjustBG.present) t.thresholdAdjustBG = ini.thresholdAdjustBG.value;
        if (ini.edgeSensitivity.present) t.edgeSensitivity = ini.edgeSensitivity.value;
        if (ini.edgeRegionThreRatio.present) t.edgeRegionThreRatio = ini.edgeRegionThreRatio.value;
        if (ini.noiseReductionMode.present) t.noiseReductionMode = ini.noiseReductionMode.value;
        if (ini.noiseReductionThre.present) t.noiseReductionThre = ini.noiseReductionThre.value;
        if (ini.blackEdgeAdjust.present) t.blackEdgeAdjust = ini.blackEdgeAdjust.value;
        if (ini.whiteEdgeAdjust.present) t.whiteEdgeAdjust = ini.whiteEdgeAdjust.value;
        if (ini.processMode.present) t.processMode = ini.processMode.value;
    }
    // Only the upper end is limited. A negative ratio passes through, and Process reads it as no
    // override.
    settings_.edgeRegionThreRatio = std::min(settings_.edgeRegionThreRatio, 1.0);

    if (!BuildTone(r5, tone_)) return VRX_ERR_PARAM;
    // The radius limit bounds the window at 441 pixels, which the 32-bit arithmetic in Busy
    // depends on. The level limit keeps the default threshold usable as a histogram index.
    if (p.defaultLevel > 255 || p.meanRadius < 0 || p.meanRadius > 10 || p.varianceRadius < 0 || p.varianceRadius > 10)
        return VRX_ERR_PARAM;
    defaultThreshold_ = static_cast<int16_t>(p.defaultLevel);
    return VRX_OK;
}

// Accepts 1 to 20 bytes, and a shorter record counts as padded with zeros. The sensitivity and the
// background adjustment are changed relative to their present values, so repeated calls add up,
// while the noise step and the levelling switch are replaced.
uint32_t HDbinReference::ApplyOverride(const uint8_t* record20, uint32_t length) {
    if (length == 0 || length > 20) return VRX_ERR_ARG(4);
    uint8_t area[20] = {};
    std::memcpy(area, record20, length);
    int32_t field[5];
    std::memcpy(field, area, sizeof field);
    // Subtracted in 64 bits, so extreme fields cannot overflow. A result below zero becomes 0.
    const int64_t es = static_cast<int64_t>(static_cast<int32_t>(settings_.edgeSensitivity)) - field[1];
    settings_.edgeSensitivity = es <= 0 ? 0u : static_cast<uint32_t>(es);
    settings_.thresholdAdjustBG =
        static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(settings_.thresholdAdjustBG) - field[2], -255, 255));
    // Values up to 1 add nothing and each further step adds 10 pixels at 600: 3 gives 20.
    noiseStep_ = static_cast<uint32_t>(10 * (std::max(field[3], 1) - 1));
    levelBackground_ = field[4] != 0;
    return VRX_OK;
}

// ---------------------------------------------------------------- process

uint32_t HDbinReference::Process(RefPage& page) {
    const uint32_t width = page.width, height = page.height;
    if (width == 0 || height == 0) return VRX_ERR_MEMORY;
    if (width > 65535) return VRX_ERR_PARAM;
    Gray src{page.src, page.srcRowBytes};

    // Taken before the source is changed, because FlagOf needs the original levels while the steps
    // below overwrite page.src in place.
    std::vector<uint8_t> copyBytes(static_cast<size_t>(width) * height);
    Gray copy{copyBytes, width};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) copy.at(x, y) = src.at(x, y);

    if (levelBackground_)
        LevelBackground(src, width, height, resolution_, defaultThreshold_, tone_);
    else
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) src.at(x, y) = tone_[src.at(x, y)];

    // Per-call adjustment, from the decoded base every time.
    const double s = resolution_ / 600.0;
    // p refers to the member, so these values persist after the call. The noise area is rebuilt
    // from its base and does not accumulate.
    Params& p = params_;
    const Settings& t = settings_;
    // A positive setting replaces the decoded area and is scaled from 600. A setting of 40 at 300
    // gives 10, and a noise step of 20 then adds 5.
    const int32_t noise = t.noiseReductionThre > 0 ? ToInt32(t.noiseReductionThre * s * s) : baseNoiseArea_;
    p.noiseArea = ToInt32(noise + noiseStep_ * s * s);  // the sum truncated, limited to 32 bits
    if (t.edgeRegionThreRatio >= 0.0) p.edgeRatio = t.edgeRegionThreRatio;
    if (t.blackEdgeAdjust >= 0) p.blackEdgeShift = static_cast<uint16_t>(t.blackEdgeAdjust);
    if (t.whiteEdgeAdjust >= 0) p.whiteEdgeShift = static_cast<uint16_t>(t.whiteEdgeAdjust);
    // The sensitivity is a percentage: 100 keeps edgeVariance and 50 halves it. At a limit of 0
    // every pixel counts as busy, since Busy accepts equality.
    const uint32_t edgeLimit = t.edgeSensitivity * p.edgeVariance / 100u;

    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. It can only set bits, so
    // the row must be cleared beforehand.
    auto setLight = [&](uint32_t x, uint32_t y) {
        page.dst[static_cast<size_t>(y) * page.dstRowBytes + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    };

    if (t.processMode == 3) {
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < (width + 7) / 8; ++x) page.dst[static_cast<size_t>(y) * page.dstRowBytes + x] = 0;
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t g = src.at(x, y);
                uint16_t v = static_cast<uint16_t>(g);
                if (Busy(Window(src, width, height, x, y, p.varianceRadius), edgeLimit)) {
                    const WindowSums mean = Window(src, width, height, x, y, p.meanRadius);
                    // Pushes the pixel away from its local mean, up when brighter and down
                    // otherwise. Multiplying by n instead of dividing the sum avoids rounding.
                    v = g * mean.n > mean.sum ? static_cast<uint16_t>(g + p.whiteEdgeShift)
                                              : static_cast<uint16_t>(g - p.blackEdgeShift);
                }
                // Compared as signed 16-bit, so a level pushed below zero stays low: 10 - 15 wraps
                // to 65531 and reads as -5.
                if (static_cast<int16_t>(v) >= static_cast<int16_t>(static_cast<uint16_t>(t.thresholdBG))) setLight(x, y);
            }
        }
    } else {
        std::vector<uint8_t> flagBytes(static_cast<size_t>(width) * height);
        Gray flags{flagBytes, width};
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                flags.at(x, y) = FlagOf(src, copy, width, height, x, y, p.varianceRadius, edgeLimit);

        RegionPage rp;
        // Labels calm pixels 1 and edge pixels 0, which is where the meaning of Region::value
        // comes from.
        rp.Take(RefLabel(
                    width, height, [&](uint32_t x, uint32_t y) { return (flags.at(x, y) & 2u) == 0 ? 1u : 0u; }, true),
                p.minRegionSize);
        // Built from the large regions only and used again for the small ones further down, so
        // small regions never become parents.
        const std::vector<int> edgeIndex = rp.RowIndex(rp.edge, height);
        const std::vector<int> flatIndex = rp.RowIndex(rp.flat, height);
        rp.Nest(rp.edge, rp.flat, flatIndex);
        rp.Nest(rp.flat, rp.edge, edgeIndex);
        for (int id : rp.flat)
            if (rp.R(id).parent >= 0 && rp.R(rp.R(id).parent).parent == id) ++g_refCoverage.mutualParents;
        // Must run before the absorption below, which raises count while the box stays the same.
        for (int id : rp.flat) {
            rp.R(id).isSmall = MarkSmallTest(rp.R(id), resolution_);
            g_refCoverage.smallFlat += rp.R(id).isSmall;
        }

        // Edge thresholds from the light side of each edge.
        for (size_t i = 0; i < rp.edge.size(); ++i) {
            Region& e = rp.R(rp.edge[i]);
            // Counts only light-side pixels, so the threshold is a low percentile of the paper
            // next to the strokes. An edge without such pixels and with a ratio that is not
            // negative gets 255.
            Histogram& h = rp.hist[static_cast<size_t>(rp.edge[i])];
            uint32_t light = 0;
            for (const RefRun& run : e.runs)
                for (uint32_t x = run.left; x <= run.right; ++x)
                    if (flags.at(x, run.row) & 1u) {
                        ++h[src.at(x, run.row)];
                        ++light;
                    }
            e.index = static_cast<uint32_t>(i);
            e.samples = light;
            e.threshold = Percentile(h, light, p.edgeRatio);
        }

        // Flat statistics and the absorption of varied surroundings.
        for (size_t i = 0; i < rp.flat.size(); ++i) {
            const int id = rp.flat[i];
            rp.R(id).index = static_cast<uint32_t>(i);
            // Already absorbed by an earlier region in this loop.
            if (rp.R(id).count == 0) continue;
            Histogram& h = rp.hist[static_cast<size_t>(id)];
            for (const RefRun& run : rp.R(id).runs)
                for (uint32_t x = run.left; x <= run.right; ++x) ++h[src.at(x, run.row)];
            if (rp.R(id).count > kExactRegionLimit) {
                const double n = rp.R(id).count;
                double S1 = 0.0, S2 = 0.0;
                Moments(h, S1, S2);
                rp.R(id).mean = static_cast<uint32_t>(S1 / n);
                rp.R(id).isVaried = S2 / n - (S1 / n) * (S1 / n) >= static_cast<double>(p.flatVariance);
                ++g_refCoverage.hugeRegions;
            } else {
                const Wide n = rp.R(id).count;
                Wide S1 = 0, S2 = 0;
                Moments(h, S1, S2);
                rp.R(id).mean = static_cast<uint32_t>(S1 / n);
                // The variance test multiplied by n * n. Two pixels at 100 and two at 110 give 4 *
                // 44200 - 420 * 420 = 400 against 16 * flatVariance, which is a variance of 25.
                rp.R(id).isVaried = n * S2 - S1 * S1 >= n * n * p.flatVariance;
            }
            if (!rp.R(id).isVaried) continue;
            // A varied region walks its tree, takes over the pixels of varied flat regions it
            // meets and adopts their edges as its children. isVaried is still false for regions
            // later in the list, so only those already classified are taken in.
            std::deque<int> queue{id};
            while (!queue.empty()) {
                const int x = queue.front();
                queue.pop_front();
                if (x != id) {
                    Region& X = rp.R(x);
                    Region& R0 = rp.R(id);
                    // Runs and counts move together, so each pixel is still painted once, by the
                    // absorbing region.
                    if (X.value == 1) {
                        ++g_refCoverage.absorbed;
                        R0.runs.insert(R0.runs.end(), X.runs.begin(), X.runs.end());
                        X.runs.clear();
                        R0.count += X.count;
                        R0.samples += X.samples;
                        X.count = 0;
                        X.samples = 0;
                    } else {
                        R0.children.push_back(x);
                    }
                }
                std::vector<int> kept;
                // Followed links are removed from the list of x and only uniform children stay.
                // This also ends the walk when two regions are each other's parent.
                const std::vector<int> children = rp.R(x).children;
                for (int y : children) {
                    if (rp.R(y).value == 0 || rp.R(y).isVaried)
                        queue.push_back(y);
                    else
                        kept.push_back(y);
                }
                // Children appended to R during this step (x == R's own
                // edges re-appended later) go behind the kept ones.
                rp.R(x).children = kept;
            }
        }

        // Flat thresholds.
        const int32_t d = defaultThreshold_;
        uint64_t variedTotal = 0, uniformTotal = 0;
        for (int id : rp.flat) {
            Region& r = rp.R(id);
            if (r.count == 0) continue;
            Histogram& own = rp.hist[static_cast<size_t>(id)];
            if (r.isVaried) {
                // A varied region has no useful level of its own, so it pools the light-side
                // histograms of its child edges and parent edge and takes the same percentile as a
                // single edge.
                Histogram H{};
                uint32_t n = 0;
                for (int c : r.children)
                    if (rp.R(c).threshold >= 0) {
                        for (size_t i = 0; i < 256; ++i) H[i] += rp.hist[static_cast<size_t>(c)][i];
                        n += rp.R(c).samples;
                    }
                if (r.parent >= 0 && rp.R(r.parent).threshold >= 0) {
                    for (size_t i = 0; i < 256; ++i) H[i] += rp.hist[static_cast<size_t>(r.parent)][i];
                    n += rp.R(r.parent).samples;
                }
                ++g_refCoverage.variedThresholds;
                if (n > 0) {
                    r.threshold = Percentile(H, n, p.edgeRatio);
                } else {
                    const int a = rp.KnownAncestor(id);
                    r.threshold = a >= 0 ? rp.R(a).threshold : d;
                }
                variedTotal += r.count;
            } else {
                const uint32_t m = r.mean;
                const int32_t m16 = static_cast<int32_t>(m) - 16;
                // A child edge may lend its threshold only if it is large enough and, in a region
                // brighter than the default, lies more than 16 levels below the mean. With a mean
                // of 200 it must be 183 or less.
                auto lends = [&](const Region& c) {
                    return !(static_cast<int32_t>(c.count) < p.minChildArea ||
                             (m > static_cast<uint32_t>(d) && c.threshold >= m16));
                };
                int32_t tChild = -1;
                bool haveChild = false;
                // One child lends its threshold directly. Several are pooled by samples, so longer
                // edges weigh more.
                if (r.children.size() == 1) {
                    const Region& c = rp.R(r.children[0]);
                    if (lends(c)) {
                        tChild = c.threshold;
                        haveChild = true;
                    }
                } else if (r.children.size() > 1) {
                    Histogram H{};
                    uint32_t n = 0;
                    for (int c : r.children) {
                        const Region& C = rp.R(c);
                        if (C.threshold >= 0 && lends(C)) {
                            for (size_t i = 0; i < 256; ++i) H[i] += rp.hist[static_cast<size_t>(c)][i];
                            n += C.samples;
                        }
                    }
                    if (n > 0) {
                        tChild = Percentile(H, n, p.edgeRatio);
                        haveChild = true;
                    }
                }
                bool done = false;
                if (haveChild && tChild >= 0) {
                    // Counts the region's pixels that would fall on the other side of the
                    // threshold than its mean. The child's threshold is kept if they are at most
                    // misfitRatio of the region: 100 of 10000 at a ratio of 0.01.
                    uint64_t misfit = 0;
                    if (tChild <= static_cast<int32_t>(m))
                        for (int32_t i = 0; i < tChild; ++i) misfit += own[static_cast<size_t>(i)];
                    else
                        for (int32_t i = tChild; i <= 255; ++i) misfit += own[static_cast<size_t>(i)];
                    if (!(static_cast<double>(misfit) > r.count * p.misfitRatio)) {
                        r.threshold = tChild;
                        ++g_refCoverage.uniformByChild;
                        done = true;
                    }
                }
                if (!done) {
                    const int a = rp.KnownAncestor(id);
                    if (a >= 0) {
                        const int32_t at = rp.R(a).threshold;
                        // An ancestor's threshold is accepted for a region no brighter than the
                        // default, for one well above that threshold, or for a small one.
                        if (m <= static_cast<uint32_t>(d) || at < m16 || r.isSmall) {
                            r.threshold = at;
                            ++g_refCoverage.uniformByAncestor;
                            done = true;
                        }
                    }
                }
                if (!done) {
                    ++g_refCoverage.uniformByHistogram;
                    const double target = r.count * p.misfitRatio;
                    // Last resort, from the region's own levels: a bright region gets the level
                    // where its dark tail exceeds the target, a dark one the level where its
                    // bright tail does. The default stays if the tail never exceeds it.
                    r.threshold = d;
                    uint64_t sum = 0;
                    if (m > static_cast<uint32_t>(d)) {
                        for (int32_t i = 0; i <= 255; ++i) {
                            sum += own[static_cast<size_t>(i)];
                            if (static_cast<double>(sum) > target) {
                                r.threshold = i;
                                break;
                            }
                        }
                    } else {
                        for (int32_t i = 255; i >= 0; --i) {
                            sum += own[static_cast<size_t>(i)];
                            if (static_cast<double>(sum) > target) {
                                r.threshold = i;
                                break;
                            }
                        }
                    }
                }
                uniformTotal += r.count;
            }
            // Misfit table around the region's own threshold.
            const int32_t th = r.threshold;
            // Turns the histogram into the cost of moving the threshold, adding up outward from
            // zero. With th = 100, two pixels at 99 and three at 98, entry 99 becomes 2 and entry
            // 98 becomes 5. From here on the table of a flat region no longer holds counts, so its
            // histogram must have been used before.
            own[static_cast<size_t>(th)] = 0;
            for (int32_t i = th - 1; i >= 0; --i) own[static_cast<size_t>(i)] += own[static_cast<size_t>(i + 1)];
            for (int32_t i = th + 1; i <= 255; ++i) own[static_cast<size_t>(i)] += own[static_cast<size_t>(i - 1)];
        }
        if (!rp.flat.empty())
            mixedPage_ = static_cast<double>(variedTotal) / static_cast<double>(variedTotal + uniformTotal) >= p.mixedRatio;

        // Shared thresholds.
        if (t.processMode == 1) {
            for (int e : rp.edge) {
                const Region& E = rp.R(e);
                // Only edges with no further edge around their parent start a group. Inner ones
                // are reached through the children.
                if (E.parent >= 0 && rp.R(E.parent).parent >= 0) continue;
                std::vector<int> group;
                std::deque<int> queue{e};
                // Mutual parents can form a cycle, so the number of steps is bounded to make the
                // walk end.
                size_t steps = 0;
                while (!queue.empty() && ++steps < 1000000) {
                    const int x = queue.front();
                    queue.pop_front();
                    if (rp.R(x).value == 1 && rp.R(x).count != 0) group.push_back(x);
                    for (int c : rp.R(x).children) queue.push_back(c);
                }
                if (group.empty()) continue;
                int32_t level;
                if (group.size() == 1) {
                    level = rp.R(group[0]).threshold;
                } else {
                    ++g_refCoverage.treeGroups;
                    Vote vote;
                    for (int g : group)
                        if (rp.R(g).threshold >= 0) vote.Add(rp.hist[static_cast<size_t>(g)]);
                    // The tables hold misfit costs, so the lowest total is the level that moves
                    // the fewest pixels away from their own regions' decisions.
                    level = vote.Consensus();
                }
                if (level >= 0)
                    for (int g : group) rp.R(g).threshold = level;
            }
        } else if (t.processMode != 2) {
            std::vector<int> G;
            for (int id : rp.flat)
                if (rp.R(id).count != 0) G.push_back(id);
            if (G.size() >= 2) {
                ++g_refCoverage.pageVotes;
                Vote vote;
                // Varied regions vote only when their share of the flat area reached mixedRatio.
                for (int id : G)
                    if (rp.R(id).threshold >= 0 && (!rp.R(id).isVaried || mixedPage_ == 1))
                        vote.Add(rp.hist[static_cast<size_t>(id)]);
                const int32_t c = vote.Consensus();
                if (c >= 0) {
                    // Small flat regions took part in the vote but keep their own threshold.
                    for (int id : rp.flat)
                        if (!rp.R(id).isSmall) rp.R(id).threshold = c;
                } else {
                    for (int id : G)
                        if (!rp.R(id).isSmall) rp.R(id).threshold = d;
                }
            }
        }

        // Small regions are nested only now, so they took no part in the walks above and inherit
        // the final thresholds.
        rp.Nest(rp.smallEdge, rp.flat, flatIndex);
        rp.Nest(rp.smallFlat, rp.edge, edgeIndex);
        rp.Inherit(rp.smallEdge, d);
        rp.Inherit(rp.smallFlat, d);
        // Only the pixel bytes of each row are cleared; the bytes after them are the caller's.
        for (uint32_t y = 0; y < height; ++y)
            std::fill_n(page.dst.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * page.dstRowBytes),
                        (width + 7) / 8, uint8_t{0});
        // Small edge regions are painted as flat ones, with the background adjustment and without
        // edge shifts.
        for (int id : rp.smallEdge) rp.R(id).value = 1 - rp.R(id).value;

        const int64_t black = static_cast<int16_t>(p.blackEdgeShift), white = static_cast<int16_t>(p.whiteEdgeShift);
        for (const Region& r : rp.pool) {
            if (r.count == 0) continue;
            const int64_t th = r.threshold;
            for (const RefRun& run : r.runs)
                for (uint32_t x = run.left; x <= run.right; ++x) {
                    const int64_t g = src.at(x, run.row);
                    bool light;
                    // Pure black and pure white ignore threshold and adjustments.
                    if (g == 0)
                        light = false;
                    else if (g == 255)
                        light = true;
                    else if (r.value != 0)
                        light = g + t.thresholdAdjustBG >= th;
                    else {
                        const uint8_t f = flags.at(x, run.row);
                        // Dark-side pixels are lowered and light-side pixels raised before the
                        // comparison: a dark-side 130 with a shift of 5 counts as 125 and misses a
                        // threshold of 128.
                        const int64_t shift = f == 2 ? -black : f == 3 ? white : 0;
                        light = g + t.thresholdAdjustFG + shift >= th;
                    }
                    if (light) setLight(x, run.row);
                }
        }
    }

    // Noise reduction on the finished page.
    if (t.noiseReductionMode != 0 && p.noiseArea >= 0) {
        // Labelling reads this snapshot while the flips go to page.dst, so flipping one speck
        // cannot change the extent of another.
        const std::vector<uint8_t> written = page.dst;
        auto bit = [&](uint32_t x, uint32_t y) {
            return (written[static_cast<size_t>(y) * page.dstRowBytes + x / 8] >> (7 - x % 8)) & 1u;
        };
        const std::vector<RefFrame> frames = RefLabel(
            width, height, [&](uint32_t x, uint32_t y) { return bit(x, y) == 0 ? 1u : 0u; }, false);
        for (const RefFrame& f : frames) {
            // The check for a negative noiseArea above matters here, because the cast would turn
            // it into a huge limit and flip whole regions.
            if (f.count > static_cast<uint32_t>(p.noiseArea)) continue;
            // Value 1 means dark here. Mode bit 1 flips dark specks to light, bit 2 flips light
            // specks to dark, and 3 does both.
            const bool flip = (f.value == 1 && (t.noiseReductionMode & 1u)) || (f.value == 0 && (t.noiseReductionMode & 2u));
            if (!flip) continue;
            ++g_refCoverage.specksFlipped;
            for (const RefRun& run : f.runs)
                for (uint32_t x = run.left; x <= run.right; ++x)
                    page.dst[static_cast<size_t>(run.row) * page.dstRowBytes + x / 8] ^= static_cast<uint8_t>(0x80u >> (x % 8));
        }
    }
    return VRX_OK;
}

}  // namespace vrxtest
