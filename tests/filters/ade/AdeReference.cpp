#include "AdeReference.h"

#include <algorithm>
#include <cmath>

namespace vrxtest {

namespace {

struct Constants {
    int32_t wR, wG, wB, coefR, coefB, maxCr, maxCb;
};

Constants ConstantsOf(int16_t mode) {
    switch (mode) {
        case 0: return {206, 612, 206, 344, 344, 204, 204};
        case 1: return {340, 344, 340, 1012, 1012, 171, 171};
        case 2: return {306, 612, 106, 512, 178, 179, 229};
        default: return {0, 1024, 0, 0, 0, 255, 255};
    }
}

int32_t Clamp(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(std::min(std::max(v, lo), hi)); }

int32_t Trunc(double v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

struct Planes {
    uint32_t w = 0, h = 0;
    std::vector<int32_t> y, cb, cr;
    int32_t& Y(int64_t x, int64_t yy) { return y[Index(x, yy)]; }
    size_t Index(int64_t x, int64_t yy) const {
        const int64_t cx = std::min<int64_t>(std::max<int64_t>(x, 0), w - 1);
        const int64_t cy = std::min<int64_t>(std::max<int64_t>(yy, 0), h - 1);
        return static_cast<size_t>(cy * w + cx);
    }
};

std::vector<uint8_t> ClassifyFlags(Planes& p, const AdeFields& f, bool colour) {
    std::vector<uint8_t> flags(p.y.size(), 0);
    const uint32_t t = static_cast<uint32_t>(static_cast<int32_t>(f.varianceThreshold));
    for (int64_t yy = 0; yy < p.h; ++yy) {
        for (int64_t x = 0; x < p.w; ++x) {
            uint32_t s[3], v[3];
            for (int k = 0; k < 3; ++k) {
                const int64_t r = k + 1;
                const uint32_t n = static_cast<uint32_t>(2 * r + 1);
                uint32_t sum = 0, sq = 0;
                for (int64_t dy = -r; dy <= r; ++dy)
                    for (int64_t dx = -r; dx <= r; ++dx) {
                        const uint32_t val = static_cast<uint32_t>(p.Y(x + dx, yy + dy));
                        sum += val;
                        sq += val * val;
                    }
                s[k] = sum;
                v[k] = n * n * sq - sum * sum;
            }
            if (v[0] < 81u * t || v[1] < 625u * t || v[2] < 2401u * t) continue;
            const uint32_t c = static_cast<uint32_t>(p.Y(x, yy));
            bool detail = 9 * c < s[0] && 25 * c < s[1] && 49 * c < s[2];
            if (!detail) {
                const int32_t ul = p.Y(x - 1, yy - 1), u = p.Y(x, yy - 1), ur = p.Y(x + 1, yy - 1);
                const int32_t l = p.Y(x - 1, yy), cc = p.Y(x, yy), r = p.Y(x + 1, yy);
                const int32_t dl = p.Y(x - 1, yy + 1), d = p.Y(x, yy + 1), dr = p.Y(x + 1, yy + 1);
                const int32_t a = (ul + l + dl + ur + r + dr) - 2 * (u + cc + d);
                const int32_t b = u - 2 * cc + d;
                const int32_t a2 = (ul + u + ur + dl + d + dr) - 2 * (l + cc + r);
                const int32_t b2 = l - 2 * cc + r;
                detail = (f.lineThreshold <= a && f.alongLineMin <= b && b <= f.alongLineMax) ||
                         (f.lineThreshold <= a2 && f.alongLineMin <= b2 && b2 <= f.alongLineMax);
            }
            if (!detail) continue;
            uint8_t flag = 1;
            if (colour) {
                const size_t i = p.Index(x, yy);
                const bool neutral = -f.neutralCb <= p.cb[i] && p.cb[i] <= f.neutralCb && -f.neutralCr <= p.cr[i] &&
                                     p.cr[i] <= f.neutralCr;
                if (!neutral) flag = 2;
            }
            flags[p.Index(x, yy)] = flag;
        }
    }
    return flags;
}

void Treat(Planes& p, const std::vector<uint8_t>& flags, const AdeFields& f, const Constants& k) {
    const Planes before = p;
    const int16_t level = f.smoothingLevel.values[0];
    int32_t corner = 12, edge = 80, centre = 656;
    if (level >= 9 && level <= 14) corner = 32, edge = 112, centre = 448;
    if (level >= 15) corner = 60, edge = 128, centre = 272;
    const double cbFactor = f.cbFactor / 100.0;
    const double crFactor = f.crFactor / 100.0;
    for (int64_t yy = 0; yy < p.h; ++yy)
        for (int64_t x = 0; x < p.w; ++x) {
            const size_t i = p.Index(x, yy);
            const int32_t c = before.y[i];
            if (flags[i] == 0) {
                auto nb = [&](int64_t dx, int64_t dy) {
                    const size_t j = before.Index(x + dx, yy + dy);
                    return flags[j] != 0 ? c + f.neighbourOffset : before.y[j];
                };
                const int32_t sum = corner * (nb(-1, -1) + nb(1, -1) + nb(-1, 1) + nb(1, 1)) +
                                    edge * (nb(0, -1) + nb(-1, 0) + nb(1, 0) + nb(0, 1)) + centre * c;
                p.y[i] = Clamp(sum >> 10, 0, 255);
            } else if (flags[i] == 1) {
                p.y[i] = Clamp(c - f.darkening, 0, 255);
            } else {
                p.cb[i] = Clamp(Trunc(before.cb[i] * cbFactor), -k.maxCb, k.maxCb);
                p.cr[i] = Clamp(Trunc(before.cr[i] * crFactor), -k.maxCr, k.maxCr);
            }
        }
}

int32_t Peak(const std::vector<uint32_t>& h) {
    size_t best = 0;
    for (size_t i = 1; i < h.size(); ++i)
        if (h[i] > h[best]) best = i;
    return static_cast<int32_t>(best);
}

// The tone table; `coloured` tells whether the coloured-background case ran.
std::vector<int32_t> ToneTable(const Planes& p, const AdeFields& f, const Constants& k, bool colourPage,
                               const AdeReferenceInput& in, bool& coloured) {
    const int64_t n = static_cast<int64_t>((p.w * 0.00025) * p.h);
    std::vector<uint32_t> hist(256, 0);
    for (int32_t v : p.y) ++hist[v];
    const int32_t peak = Peak(hist);
    int64_t weighted = 0;
    for (int i = 0; i < 256; ++i) weighted += static_cast<int64_t>(i) * hist[i];
    const int64_t mean = weighted / (static_cast<int64_t>(p.w) * p.h);
    const int32_t kk = f.meanLimit <= mean ? 2 : 1;
    int32_t black = 0, white = 0;
    int64_t run = 0;
    for (int i = 0; i < 256; ++i)
        if ((run += hist[i]) >= n) {
            black = std::min(i, 75);
            break;
        }
    run = 0;
    for (int i = 255; i >= 0; --i)
        if ((run += hist[i]) >= n) {
            white = i;
            break;
        }
    bool neutralBg = true;
    if (colourPage) {
        std::vector<uint32_t> hcb(2 * k.maxCb + 1, 0), hcr(2 * k.maxCr + 1, 0);
        for (size_t i = 0; i < p.cb.size(); ++i) {
            ++hcb[p.cb[i] + k.maxCb];
            ++hcr[p.cr[i] + k.maxCr];
        }
        const int32_t pcb = Peak(hcb), pcr = Peak(hcr);
        neutralBg = k.maxCb - f.bgCbTolerance <= pcb && pcb <= k.maxCb + f.bgCbTolerance &&
                    k.maxCr - f.bgCrTolerance <= pcr && pcr <= k.maxCr + f.bgCrTolerance;
    }
    const double gammaFactor = f.gammaFactor / 100.0;
    int32_t wp = 0;
    double e = 1.0;
    coloured = false;
    if (peak <= mean) {
        wp = std::max(white - f.whiteMargin, static_cast<int32_t>(f.whiteMin));
    } else if (neutralBg) {
        wp = std::max(peak - std::min(kk * f.whiteMargin - peak + white, 40), static_cast<int32_t>(f.whiteMin));
    } else {
        coloured = true;
        wp = std::max(peak, static_cast<int32_t>(f.whiteMin));
    }
    if (wp <= black) wp = black + 1;
    if (!coloured) {
        e = 1 / ((static_cast<double>(wp) / static_cast<double>(wp - black)) * gammaFactor);
    } else {
        double g = 2.0;
        if (peak != 0) {
            g = static_cast<double>(f.colourBgGammaRef) / static_cast<double>(peak) *
                (f.colourBgGammaFactor / 100.0);
            g = std::min(std::max(g, 1.0), 2.0);
        }
        e = 1 / g;
    }
    std::vector<int32_t> curve(256);
    for (int i = 0; i < 256; ++i)
        curve[i] = i < black ? i - black
                             : Trunc(std::pow(static_cast<double>(i - black) / static_cast<double>(wp - black), e) * 255.0);
    const int32_t c = in.contrast * 127 / 100;
    for (int32_t& v : curve) {
        if (in.contrast >= 0) {
            const double scale = 255.0 / static_cast<double>(255 - 2 * c);
            v = Trunc((v - c) * scale + in.brightness);
        } else {
            const double scale = static_cast<double>(255 + 2 * c) / 255.0;
            v = Trunc(v * scale + (in.brightness - c));
        }
        if (in.gammaSwitch == 1) v = v < 0 ? 0 : Trunc(std::pow(v / 255.0, 9.0 / 11.0) * 255.0);
        v = Clamp(v, 0, 255);
    }
    return curve;
}

void Sharpen(Planes& p, const std::vector<int32_t>& table, int32_t strength, int16_t kernel) {
    static const int kOffsets[12][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -2}, {0, 2},
                                        {-2, 0},  {2, 0},  {-2, -2}, {2, -2}, {-2, 2}, {2, 2}};
    static const int kCross[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    const Planes before = p;
    for (int64_t yy = 0; yy < p.h; ++yy)
        for (int64_t x = 0; x < p.w; ++x) {
            const int32_t lc = table[before.y[before.Index(x, yy)]];
            int32_t n = 0, sum = 0;
            auto add = [&](int dx, int dy) {
                sum += table[before.y[before.Index(x + dx, yy + dy)]];
                ++n;
            };
            if (kernel == 0)
                for (const auto& o : kCross) add(o[0], o[1]);
            else
                for (int j = 0; j < (kernel == 1 ? 8 : 12); ++j) add(kOffsets[j][0], kOffsets[j][1]);
            const int32_t v = (n * lc - sum) * strength + lc * 1024;
            p.y[p.Index(x, yy)] = v < 0 ? 0 : std::min(v >> 10, 255);
        }
}

}  // namespace

std::vector<uint8_t> AdeReferencePage(const AdeReferenceInput& in) {
    const AdeFields& f = *in.fields;
    const Constants k = ConstantsOf(f.mode);
    const bool colour = in.bits == 24;
    Planes p;
    p.w = in.width;
    p.h = in.height;
    const size_t count = static_cast<size_t>(in.width) * in.height;
    p.y.resize(count);
    p.cb.assign(count, 0);
    p.cr.assign(count, 0);
    const int redAt = in.bgrOrder != 0 ? 2 : 0;
    const int blueAt = 2 - redAt;
    for (uint32_t yy = 0; yy < in.height; ++yy)
        for (uint32_t x = 0; x < in.width; ++x) {
            const size_t i = static_cast<size_t>(yy) * in.width + x;
            if (!colour) {
                p.y[i] = in.src[static_cast<size_t>(yy) * in.srcRowBytes + x];
                continue;
            }
            const uint8_t* px = in.src + static_cast<size_t>(yy) * in.srcRowBytes + 3 * x;
            const int32_t r = px[redAt], g = px[1], b = px[blueAt];
            p.y[i] = (r * k.wR + g * k.wG + b * k.wB) >> 10;
            p.cb[i] = b - p.y[i];
            p.cr[i] = r - p.y[i];
        }
    if (in.classify == 1) Treat(p, ClassifyFlags(p, f, colour), f, k);
    bool coloured = false;
    const std::vector<int32_t> table = ToneTable(p, f, k, colour, in, coloured);
    Sharpen(p, table, f.sharpenStrength.values[0] + (coloured ? 128 : 0), f.sharpenKernel.values[0]);

    std::vector<uint8_t> out(count * (colour ? 3 : 1));
    const int64_t g = f.chromaGain + 1024;
    for (size_t i = 0; i < count; ++i) {
        if (!colour) {
            out[i] = static_cast<uint8_t>(p.y[i]);
            continue;
        }
        const int64_t y = p.y[i], cb = p.cb[i], cr = p.cr[i];
        auto limit = [](int64_t s, int shift) { return static_cast<uint8_t>(s < 0 ? 0 : std::min<int64_t>(s >> shift, 255)); };
        out[3 * i + redAt] = limit(cr * g + y * 1024, 10);
        out[3 * i + 1] = limit(y * 1048576 - (cr * k.coefR + cb * k.coefB) * g, 20);
        out[3 * i + blueAt] = limit(cb * g + y * 1024, 10);
    }
    return out;
}

}  // namespace vrxtest
