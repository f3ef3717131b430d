// The colour filter's page rules, one pixel at a time (see CFReference.h).
#include "CFReference.h"

#include <algorithm>
#include <cmath>

namespace cfref {

namespace {

// Computes the page the filter should produce with plain loops and double arithmetic, as a model
// to compare against. Process copies the source into px, marks coloured pixels in the preset and
// mask maps, drops those at or above a luma cut (record 3) and isolated specks, then re-tones and
// grays what remains. The ordinary weights, the tone table and the threshold finish each pixel.
// The luma map is filled before re-toning and keeps the source values, so cuts and curves do not
// depend on changed pixels. Nothing is written to dst until the steps that can fail are over.
struct Model {
    double y, cb, cr, chroma, hue;
};

Model ModelOf(int r, int g, int b) {
    Model m;
    m.y = 0.299 * r + 0.587 * g + 0.114 * b;
    // Equal channels are set to exactly zero because the decimal coefficients may leave a tiny
    // rounding residue, which would give a gray pixel an arbitrary hue.
    if (r == g && g == b) {
        m.cb = m.cr = 0;
    } else {
        m.cb = 0.5 * b - (0.3313 * g + 0.1687 * r);
        m.cr = 0.5 * r - 0.4187 * g - 0.0813 * b;
    }
    m.chroma = std::sqrt(m.cr * m.cr + m.cb * m.cb);
    // atan covers just -90 to 90 degrees, so the signs of cr and cb choose the turn to add, and cr
    // = 0 is kept away from the division. Pure red (255, 0, 0) has cr 127.5 and cb -43.0, which
    // gives -18.6 and so hue 341.4.
    if (m.cr > 0 && m.cb > 0) m.hue = std::atan(m.cb / m.cr) * 57.29577951308232;
    else if (m.cr < 0) m.hue = std::atan(m.cb / m.cr) * 57.29577951308232 + 180;
    else if (m.cr > 0 && m.cb < 0) m.hue = std::atan(m.cb / m.cr) * 57.29577951308232 + 360;
    else if (m.cr > 0) m.hue = 0;
    else if (m.cb > 0) m.hue = 90;
    else if (m.cb < 0) m.hue = 270;
    else m.hue = 0;
    return m;
}

// Both ends are included, and the second test shifts the hue by one turn for ranges that end past
// 360: for 300 to 390, hue 20 passes as 380.
bool In(double h, int64_t from, int64_t to) {
    return (from <= h && h <= to) || (from <= h + 360 && h + 360 <= to);
}

int Limit(double v) {
    // NaN is tested explicitly because it fails both comparisons, and converting it to int is
    // undefined.
    if (std::isnan(v) || v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<int>(v);
}

int Clamp(int64_t v) { return static_cast<int>(std::min<int64_t>(255, std::max<int64_t>(0, v))); }

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    switch (v.size()) {
        case 1: return s;
        case 2: return s * 0.5;
        case 3: return s / 3.0;
        case 4: return s * 0.25;
        default: return s / 5.0;
    }
}

struct Ranges {
    // The ends are 64-bit so that adding a turn to a value near the 32-bit limit cannot overflow.
    int64_t from[5], to[5];
    int32_t offset[5], strength[5];
    bool enabled[5];
    bool overlap;
};

Ranges Complement(const Settings& s) {
    bool marked[360];
    std::fill(marked, marked + 360, true);
    for (int k = 0; k < 5; ++k) {
        int f = ((s.from[k] % 360) + 360) % 360, t = ((s.to[k] % 360) + 360) % 360;
        // Ends that meet on the circle but differ as given, such as 0 and 360, cover the whole
        // circle and leave no complement. Ends that are equal as given select nothing.
        if (f == t) {
            if (s.from[k] != s.to[k]) std::fill(marked, marked + 360, false);
            continue;
        }
        for (int d = f; d != t; d = (d + 1) % 360) marked[d] = false;
    }
    std::vector<std::pair<int, int>> runs;
    for (int d = 0; d < 360; ++d) {
        if (!marked[d] || (d > 0 && marked[d - 1])) continue;
        int e = d;
        while (e < 360 && marked[e]) ++e;
        runs.push_back({d, e == 360 ? 0 : e});
    }
    // A gap through 0 is found as two runs and joined here: the range 30 to 90 leaves (0, 30) and
    // (90, 0), which become (90, 30). A single run over the whole circle is stored as (0, 0) and
    // must turn into (0, 360), since equal ends count as disabled.
    if (!runs.empty() && runs.front().first == 0 && runs.back().second == 0) {
        if (runs.size() == 1) runs[0].second = 360;
        else {
            runs[0].first = runs.back().first;
            runs.pop_back();
        }
    }
    Ranges r{};
    for (int k = 0; k < 5; ++k) {
        r.from[k] = k < static_cast<int>(runs.size()) ? runs[k].first : -1;
        r.to[k] = k < static_cast<int>(runs.size()) ? runs[k].second : -1;
    }
    return r;
}

void Normalize(Ranges& r) {
    for (int k = 0; k < 5; ++k) {
        r.enabled[k] = !((r.from[k] == 0 && r.to[k] == 0) || r.from[k] == r.to[k]);
        if (!r.enabled[k]) continue;
        // Ends exactly one turn apart, in either order, mean the full circle. Otherwise an end
        // below its start is raised by one turn, once: (300, 30) becomes (300, 390).
        if (std::llabs(r.from[k] - r.to[k]) == 360) r.from[k] = 0, r.to[k] = 360;
        else if (r.to[k] < r.from[k]) r.to[k] += 360;
    }
    // Each pair is compared as it stands and with either range moved up a turn. So (300, 390) and
    // (0, 20) overlap, because the second also lies at 360 to 380.
    r.overlap = false;
    for (int j = 0; j < 5; ++j)
        for (int k = j + 1; k < 5; ++k) {
            if (!r.enabled[j] || !r.enabled[k]) continue;
            for (int sj = 0; sj <= 360; sj += 360)
                for (int sk = 0; sk <= 360 - sj; sk += 360)
                    if (r.from[j] + sj <= r.to[k] + sk && r.from[k] + sk <= r.to[j] + sj) r.overlap = true;
        }
}

std::array<int, 256> Knee(const Record& r, bool& ok) {
    std::array<int, 256> t{};
    const double a = r.kneeA, b = r.kneeB, c = r.kneeC, g = r.kneeGamma;
    ok = !(a == 0 || b == 0 || g == 0 || g == 1 || g < 0);
    if (!ok) return t;
    // xs is the point where the power curve has slope 1. Values below x0 stay as they are, and the
    // curve is shifted to meet that line at x0, so there is no step. With a = b = 1, g = 2 and c =
    // 0, x0 is 127.5 and input 200 gives 156.9 + 63.75, rounded to 221.
    const double k = 1 / ((b / a) * g);
    const double xs = std::pow(k, 1 / (g - 1));
    const double slope = 255 * b / a;
    const double x0 = 255 * xs + c;
    const double ys = std::pow(k, g / (g - 1));
    int i = 1;
    while (x0 > 1 && i <= 255 && i < x0) t[i] = i, ++i;
    for (; i <= 255; ++i) t[i] = Limit(std::pow((i - c) / 255, g) * slope + (x0 - ys * slope) + 0.5);
    return t;
}

std::array<int, 256> Floor(int a, int b, double g1, double g2) {
    std::array<int, 256> t{};
    a = std::min(a, 255);
    if (a == 0) {
        t[0] = b & 255;
        for (int i = 1; i < 256; ++i) t[i] = Limit(std::pow(i / 255.0, g1) * (255.0 - b) + b + 0.5);
        return t;
    }
    for (int i = a; i < 256; ++i) t[i] = Limit(std::pow(i / 255.0, g1) * (255.0 - b) + b + 0.5);
    // The lower part is scaled to meet the upper one at the knee and amounts to v * (i / a)^g2.
    // With knee 60, floor 30 and exponents 0.8 and 1.5, t[60] is 101 and t[30] is 36. Entry 0
    // stays 0.
    const double v = t[a];
    for (int i = 1; i < a; ++i)
        t[i] = Limit(std::pow(i / 255.0, g2) * (v / std::pow(a, g2)) * std::pow(255.0, g2 - 1) * 255 + 0.5);
    return t;
}

std::array<int, 256> FloorForOffset(const Record& r, double o) {
    o = std::max(-100.0, std::min(100.0, o));
    const double knee = std::min(r.knee, 255);
    // An offset of 100 moves the knee to 0 and -100 moves it to 255, in proportion between. From
    // knee 60, offset 10 gives 54 and -20 gives 99.
    const double scale = o >= 0 ? knee / 100 : (255 - knee) / 100;
    return Floor(Limit(knee - o * scale + 0.5), r.floor, r.gamma1, r.gamma2);
}

}  // namespace

int Process(const Record& r, Settings& s, const std::array<uint8_t, 256>& tone, uint32_t weightSelect,
            uint32_t byteOrder, const Page& page, int32_t a0, std::vector<uint8_t>& dst) {
    const uint32_t w = page.width, h = page.height;
    const size_t n = static_cast<size_t>(w) * h;
    const int ri = byteOrder == 0 ? 0 : 2, bi = 2 - ri;
    const int a = std::min(255, std::max(0, a0));
    const int threshold = static_cast<int>(std::pow(a / 255.0, 0.5555555555555556) * 255.0) & 255;
    if (s.mode == 0) return -2;

    std::vector<std::array<int, 3>> px(n);  // red, green, blue of the copy
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = page.src + static_cast<size_t>(y) * page.srcRowBytes + 3 * x;
            px[y * w + x] = {p[ri], p[1], p[bi]};
        }
    std::vector<int> preset(n, 0), mask(n, 0), luma(n, 0);
    int lowColor[32] = {};

    auto modelAt = [&](size_t i) { return ModelOf(px[i][0], px[i][1], px[i][2]); };
    auto strong = [&](const Model& m) { return m.chroma > r.minChroma && m.y > r.minLuma; };
    auto retone = [&](size_t i, int y) {
        const Model m = modelAt(i);
        const double c[3] = {y + 1.402 * m.cr, y - 0.344 * m.cb - 0.714 * m.cr, y + 1.773 * m.cb};
        for (int ch = 0; ch < 3; ++ch) px[i][ch] = Clamp(static_cast<int64_t>(c[ch] + 0.5));
    };
    auto gray = [&](size_t i, double wr, double wg, double wb) {
        const int v = Clamp(static_cast<int64_t>(px[i][0] * wr + px[i][1] * wg + px[i][2] * wb + 0.5));
        px[i] = {v, v, v};
    };
    // Speck rule on a map copy with a membership test.
    auto specks = [&](auto member, auto clear) {
        // Membership is copied first, so clearing one speck does not change the neighbour counts
        // of the next.
        std::vector<bool> on(n);
        for (size_t i = 0; i < n; ++i) on[i] = member(i);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                if (!on[y * w + x]) continue;
                // Positions outside the page fall back to the nearest pixel, so a border pixel
                // counts itself. A lone pixel in a corner of a larger page reaches four = 2 and is
                // kept, while one inside the page counts 0 and is cleared.
                auto at = [&](int64_t xx, int64_t yy) {
                    xx = std::min<int64_t>(std::max<int64_t>(xx, 0), w - 1);
                    yy = std::min<int64_t>(std::max<int64_t>(yy, 0), h - 1);
                    return on[yy * w + xx] ? 1 : 0;
                };
                const int64_t cx = x, cy = y;
                const int four = at(cx - 1, cy) + at(cx + 1, cy) + at(cx, cy - 1) + at(cx, cy + 1);
                const int eight = four + at(cx - 1, cy - 1) + at(cx + 1, cy - 1) + at(cx - 1, cy + 1) + at(cx + 1, cy + 1);
                if (eight <= r.speckLimit && four < 2) clear(y * w + x);
            }
    };
    auto autoCut = [&](const std::vector<size_t>& members, int& cut) {
        int hist[256] = {};
        for (size_t i : members) ++hist[luma[i]];
        if (!(static_cast<double>(members.size()) / static_cast<double>(n) >= r.colorRatio)) return false;
        int top = 255;
        while (top > 0 && hist[top] == 0) --top;
        if (hist[top] == 0) top = 255;
        int peak = 0;
        for (int v = 0; v < 256; ++v)
            if (hist[v] > hist[peak]) peak = v;
        // The cut lies as far below the most frequent luma as the highest one lies above it: peak
        // 120 and top 180 give 60. On a tie the darker peak wins.
        cut = Clamp(2 * peak - top);
        return true;
    };

    const int singlePreset[] = {1, 6, 2, 5, 4, 2, 8, 1, 16, 3, 32, 4, 64, 0};
    int p = -1;
    for (int k = 0; k < 14; k += 2)
        if (static_cast<int>(s.mode) == singlePreset[k]) p = singlePreset[k + 1];

    if (p >= 0) {
        const Preset& pr = r.presets[p];
        for (size_t i = 0; i < n; ++i) {
            const Model m = modelAt(i);
            luma[i] = static_cast<int>(m.y + 0.5);
            if (In(m.hue, pr.from, pr.to) && strong(m)) preset[i] = p + 1;
        }
        if (r.isRecord3) {
            std::vector<size_t> members;
            for (size_t i = 0; i < n; ++i)
                if (preset[i]) members.push_back(i);
            int cut = 0;
            // The single path takes the low byte of fixedCut, while the range path below clamps
            // the value: 256 becomes 0 here but 255 there.
            if (autoCut(members, cut)) lowColor[1] = 0;
            else lowColor[1] = 1, cut = r.fixedCut & 255;
            for (size_t i : members)
                if (luma[i] >= cut) preset[i] = 0;
        }
        specks([&](size_t i) { return preset[i] != 0; }, [&](size_t i) { preset[i] = 0; });
        std::array<int, 256> curve{};
        bool doRetone = !r.isRecord3 || lowColor[1] == 1;
        if (r.isRecord3 && doRetone) {
            bool ok = true;
            curve = Knee(r, ok);
            if (!ok) return -2;
        } else if (!r.isRecord3) {
            curve = Floor(r.knee, r.floor, r.gamma1, r.gamma2);
        }
        for (size_t i = 0; i < n; ++i)
            if (preset[i] && doRetone) retone(i, curve[luma[i]]);
        for (size_t i = 0; i < n; ++i)
            if (preset[i]) gray(i, pr.wr, pr.wg, pr.wb);
    } else {
        Ranges rg{};
        if (s.mode == 1023) {
            const uint32_t rs = s.recordSelect != 0 ? 1 : 0;
            s = Settings{};
            s.recordSelect = rs;
            s.mode = 1023;
            s.to[0] = 360;
        }
        if (s.mode == 32767) {
            rg = Complement(s);
        } else {
            for (int k = 0; k < 5; ++k) {
                rg.from[k] = s.from[k], rg.to[k] = s.to[k];
                rg.offset[k] = s.offset[k], rg.strength[k] = s.strength[k];
            }
        }
        // Turns are added to rg, not to the caller's settings, so another page with the same
        // settings starts from the same ranges.
        Normalize(rg);
        auto ranges = [&](int m) {
            std::vector<int> ks;
            for (int k = 0; k < 5; ++k)
                if (m & (1 << k)) ks.push_back(k);
            return ks;
        };
        auto maskEnabled = [&](int m) {
            for (int k : ranges(m))
                if (!rg.enabled[k]) return false;
            return true;
        };
        for (size_t i = 0; i < n; ++i) {
            const Model m = modelAt(i);
            luma[i] = static_cast<int>(m.y + 0.5);
            for (int k = 0; k < 5; ++k)
                if (rg.enabled[k] && In(m.hue, rg.from[k], rg.to[k]) && strong(m)) mask[i] |= 1 << k;
            if (mask[i])
                for (int q = 0; q < 10; ++q)
                    if (In(m.hue, r.presets[q].from, r.presets[q].to)) {
                        preset[i] = q + 1;
                        break;
                    }
        }
        if (r.isRecord3) {
            int low[5] = {}, cut[5] = {};
            for (int k = 0; k < 5; ++k) {
                if (!rg.enabled[k]) continue;
                std::vector<size_t> members;
                for (size_t i = 0; i < n; ++i)
                    if (mask[i] & (1 << k)) members.push_back(i);
                int c = 0;
                if (autoCut(members, c)) low[k] = 0, cut[k] = Clamp(int64_t(c) + rg.offset[k]);
                else low[k] = 1, cut[k] = Clamp(int64_t(r.fixedCut) + rg.offset[k]);
            }
            // Cuts are looked up by the whole mask, since overlapping ranges put several bits on
            // one pixel. Cuts of 190 and 210 on ranges 0 and 2 give mask 5 a cut of 200, and it
            // counts as low in colour when both ranges do.
            int maskCut[32] = {};
            for (int m = 1; m < 32; ++m) {
                if (!rg.overlap) {
                    const std::vector<int> ks = ranges(m);
                    if (ks.size() == 1 && rg.enabled[ks[0]]) lowColor[m] = low[ks[0]], maskCut[m] = cut[ks[0]];
                } else if (maskEnabled(m)) {
                    bool all = true;
                    std::vector<double> cuts;
                    for (int k : ranges(m)) all = all && low[k] == 1, cuts.push_back(cut[k]);
                    lowColor[m] = all ? 1 : 0;
                    maskCut[m] = static_cast<int>(Mean(cuts) + 0.5);
                }
            }
            for (size_t i = 0; i < n; ++i)
                if (mask[i] && luma[i] >= maskCut[mask[i]]) mask[i] = 0, preset[i] = 0;
        }
        // Specks are judged per range and lose just that range's bit, so a pixel can go on under
        // its other ranges. The lookups below then use the reduced mask.
        for (int k = 0; k < 5; ++k) {
            if (!rg.enabled[k]) continue;
            specks([&](size_t i) { return (mask[i] & (1 << k)) != 0; }, [&](size_t i) { mask[i] &= ~(1 << k); });
        }
        for (size_t i = 0; i < n; ++i)
            if (mask[i] == 0) preset[i] = 0;
        if (r.isRecord3) {
            // The flags decide this, not the pixels left, so an unusable curve fails the page even
            // when no pixel would be re-toned.
            bool any = false;
            for (int m = 1; m < 32; ++m) any = any || lowColor[m];
            if (any) {
                bool ok = true;
                const std::array<int, 256> curve = Knee(r, ok);
                if (!ok) return -2;
                for (size_t i = 0; i < n; ++i)
                    if (mask[i] && lowColor[mask[i]] == 1) retone(i, curve[luma[i]]);
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                if (!mask[i]) continue;
                std::vector<double> offs;
                for (int k : ranges(mask[i])) offs.push_back(std::max(-100, std::min(100, rg.offset[k])));
                retone(i, FloorForOffset(r, Mean(offs))[luma[i]]);
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (!mask[i] || !preset[i]) continue;
            std::vector<double> ss;
            for (int k : ranges(mask[i])) ss.push_back(rg.strength[k]);
            const double st = Mean(ss);
            const Preset& q = r.presets[preset[i] - 1];
            // The factors satisfy bb + 2 * aa = 1, which preserves the sum of the three weights.
            // Strength 0 keeps the preset's weights, -100 gives each channel their mean, and
            // positive values push them apart.
            const double aa = st / -300.0, bb = st * 2.0 / 300.0 + 1.0;
            gray(i, q.wr * bb + (q.wg + q.wb) * aa, q.wg * bb + (q.wr + q.wb) * aa, q.wb * bb + (q.wr + q.wg) * aa);
        }
    }

    const std::array<double, 3>& wt = weightSelect == 0 ? r.weights0 : r.weights1;
    std::vector<int> out(n);
    for (size_t i = 0; i < n; ++i) {
        const int v = static_cast<int>(px[i][0] * wt[0] + px[i][1] * wt[1] + px[i][2] * wt[2] + 0.5);
        // The index wraps instead of clamping, so a sum of 256 reads entry 0 of the tone table.
        out[i] = tone[static_cast<uint32_t>(v) & 255];
    }
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = dst.data() + static_cast<size_t>(y) * page.dstRowBytes;
        if (page.dstBits == 8) {
            for (uint32_t x = 0; x < w; ++x) row[x] = static_cast<uint8_t>(out[y * w + x]);
        } else {
            // The row's bytes are zeroed first because pixels are added with OR; this also leaves
            // the bits after the last pixel at 0.
            for (uint32_t b = 0; b < (w + 7) / 8; ++b) row[b] = 0;
            for (uint32_t x = 0; x < w; ++x)
                if (out[y * w + x] >= threshold) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return 0;
}

}  // namespace cfref
