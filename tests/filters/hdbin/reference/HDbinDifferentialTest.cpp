// The HD binarization against the plain second implementation in
// HDbinReference.cpp, through the public interface: random document-like
// pages, random parameter records and settings files, overrides and short
// sequences of pages on one handle.  The levelled source and the whole
// destination buffer (row padding included) must match byte for byte.
//
// Every case is built from its own seed, so one case can be rerun alone with
// HDBIN_REF_CASE=<n> in the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "FilesBesideLibrary.h"
#include "HDbinCase.h"
#include "HDbinReference.h"
#include "TqVRX.h"

namespace {

using namespace vrxtest;

constexpr int kCases = 400;
constexpr uint32_t kSeed = 20261222;
constexpr uint8_t kSrcPadding = 0x5A;
constexpr uint8_t kDstPadding = 0xA5;

class Random {
public:
    explicit Random(uint32_t seed) : rng_(seed) {}
    int32_t In(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(rng_() % static_cast<uint32_t>(static_cast<int64_t>(hi) - lo + 1));
    }
    bool Chance(int percent) { return In(0, 99) < percent; }
    template <typename T, size_t N>
    T Pick(const T (&v)[N]) {
        return v[static_cast<size_t>(In(0, static_cast<int32_t>(N) - 1))];
    }

private:
    std::mt19937 rng_;
};

std::array<int16_t, 5> Table(Random& r, int32_t lo, int32_t hi) {
    std::array<int16_t, 5> t;
    if (r.Chance(50)) {
        t.fill(static_cast<int16_t>(r.In(lo, hi)));
    } else {
        for (int16_t& v : t) v = static_cast<int16_t>(r.In(lo, hi));
    }
    return t;
}

HDbinRecord9 RandomRecord9(Random& r) {
    HDbinRecord9 p;
    const int32_t maxRadius = r.Chance(10) ? 10 : 5;
    p.meanRadius = Table(r, 0, maxRadius);
    p.varianceRadius = Table(r, 0, maxRadius);
    p.edgeVariance = static_cast<uint32_t>(r.Chance(5) ? 0 : r.In(20, 900));
    p.edgeRatioWord = r.Chance(4) ? r.In(-500, -1) : r.In(0, 3000);
    p.flatVariance = static_cast<uint32_t>(r.In(5, 700));
    p.minChildAreaWord = r.In(0, 3000);
    p.misfitRatioWord = r.In(0, 2500);
    p.defaultLevel = static_cast<uint16_t>(r.Chance(80) ? r.In(80, 190) : r.In(0, 255));
    p.mixedRatioWord = static_cast<int16_t>(r.In(0, 1000));
    p.whiteEdgeShift = static_cast<uint16_t>(r.In(0, 40));
    p.blackEdgeShift = static_cast<uint16_t>(r.In(0, 40));
    p.minRegionSize = Table(r, r.Chance(3) ? -5 : 0, 200);
    p.noiseArea = Table(r, r.Chance(3) ? -3 : 0, 12);
    return p;
}

HDbinRecord5 RandomRecord5(Random& r) {
    HDbinRecord5 c;
    if (r.Chance(55)) return c;  // identity
    c.x1 = static_cast<uint16_t>(r.In(0, 90));
    c.y1 = static_cast<uint16_t>(r.In(0, static_cast<int32_t>(c.x1)));
    c.x2 = static_cast<uint16_t>(r.In(150, 255));
    c.y2 = static_cast<uint16_t>(r.In(140, 255));
    c.gammaHundredths = static_cast<int16_t>(r.In(40, 260));
    if (r.Chance(5)) {  // degenerate: flat middle and no gamma
        c.y2 = c.y1;
        c.gammaHundredths = 0;
    }
    c.spare = Table(r, -100, 100);
    return c;
}

HDbinSettingsFile RandomSettings(Random& r) {
    HDbinSettingsFile s;
    s.write = r.Chance(85);
    if (!s.write) return s;
    auto maybe = [&](auto& key, auto value, int percent) {
        if (r.Chance(percent)) {
            key.present = true;
            key.value = value;
        }
    };
    const uint32_t modes[] = {0, 0, 1, 1, 2, 2, 3, 3, 5};
    maybe(s.processMode, r.Pick(modes), 90);
    maybe(s.thresholdBG, static_cast<uint32_t>(r.In(60, 200)), 40);
    maybe(s.thresholdAdjustFG, r.In(-30, 30), 30);
    maybe(s.thresholdAdjustBG, r.In(-30, 30), 30);
    maybe(s.edgeSensitivity, static_cast<uint32_t>(r.In(0, 250)), 30);
    maybe(s.edgeRegionThreRatio, r.Chance(20) ? 2.5 : r.In(-10, 300) / 1000.0, 25);
    maybe(s.noiseReductionMode, static_cast<uint32_t>(r.Chance(10) ? 4 : r.In(0, 3)), 60);
    maybe(s.noiseReductionThre, r.In(-2, 40), 25);
    maybe(s.blackEdgeAdjust, r.In(-2, 30), 25);
    maybe(s.whiteEdgeAdjust, r.In(-2, 30), 25);
    return s;
}

// A small scan: uneven paper, noise, text strokes, specks, pin holes in dark
// blocks and now and then a picture-like patch.
RefPage RandomPage(Random& r) {
    RefPage page;
    const int32_t sizeClass = r.In(0, 9);
    const int32_t maxSide = sizeClass == 0 ? 6 : sizeClass < 7 ? 140 : 320;
    page.width = static_cast<uint32_t>(r.In(1, maxSide));
    page.height = static_cast<uint32_t>(r.In(1, maxSide));
    page.srcRowBytes = page.width + static_cast<uint32_t>(r.In(0, 5));
    page.dstRowBytes = (page.width + 7) / 8 + static_cast<uint32_t>(r.In(0, 3));
    page.src.assign(static_cast<size_t>(page.srcRowBytes) * page.height, kSrcPadding);
    page.dst.assign(static_cast<size_t>(page.dstRowBytes) * page.height, kDstPadding);
    const int32_t w = static_cast<int32_t>(page.width), h = static_cast<int32_t>(page.height);
    std::vector<int32_t> g(static_cast<size_t>(w) * h);
    auto at = [&](int32_t x, int32_t y) -> int32_t& { return g[static_cast<size_t>(y) * w + x]; };

    const int32_t paper = r.In(140, 255);
    const int32_t slopeX = r.In(-40, 40), slopeY = r.In(-40, 40);
    const int32_t noise = r.In(0, 25);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            at(x, y) = paper + slopeX * x / std::max(w, 1) + slopeY * y / std::max(h, 1) + r.In(-noise, noise);

    const int32_t ink = r.In(0, 90);
    const int32_t strokes = r.In(0, 3 + w * h / 400);
    for (int32_t s = 0; s < strokes; ++s) {
        const int32_t x0 = r.In(0, w - 1), y0 = r.In(0, h - 1);
        const int32_t len = r.In(2, 30), thick = r.In(1, 4);
        const bool horizontal = r.Chance(50);
        for (int32_t i = 0; i < len; ++i)
            for (int32_t t = 0; t < thick; ++t) {
                const int32_t x = horizontal ? x0 + i : x0 + t, y = horizontal ? y0 + t : y0 + i;
                if (x < w && y < h) at(x, y) = ink + r.In(0, 30);
            }
    }
    const int32_t specks = r.In(0, 2 + w * h / 600);
    for (int32_t s = 0; s < specks; ++s) {
        const int32_t x0 = r.In(0, w - 1), y0 = r.In(0, h - 1), n = r.In(1, 6);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = std::min(w - 1, x0 + r.In(0, 2)), y = std::min(h - 1, y0 + r.In(0, 2));
            at(x, y) = r.In(0, 120);
        }
    }
    if (r.Chance(40) && w > 8 && h > 8) {  // a dark block with pin holes
        const int32_t bx = r.In(0, w - 8), by = r.In(0, h - 8);
        const int32_t bw = r.In(4, std::min(60, w - bx)), bh = r.In(4, std::min(60, h - by));
        for (int32_t y = by; y < by + bh; ++y)
            for (int32_t x = bx; x < bx + bw; ++x) at(x, y) = r.Chance(3) ? r.In(180, 255) : r.In(0, 60);
    }
    if (r.Chance(35) && w > 10 && h > 10) {  // a picture-like patch
        const int32_t bx = r.In(0, w - 10), by = r.In(0, h - 10);
        const int32_t bw = r.In(6, std::min(90, w - bx)), bh = r.In(6, std::min(90, h - by));
        const int32_t base = r.In(40, 200), amp = r.In(10, 90);
        for (int32_t y = by; y < by + bh; ++y)
            for (int32_t x = bx; x < bx + bw; ++x) at(x, y) = base + amp * ((x * 7 + y * 3) % 17 - 8) / 8 + r.In(-10, 10);
    }
    if (r.Chance(5))  // pure white or pure black pages
        std::fill(g.begin(), g.end(), r.Chance(50) ? 255 : 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            page.src[static_cast<size_t>(y) * page.srcRowBytes + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::clamp(at(x, y), 0, 255));
    return page;
}

struct Override {
    bool use = false;
    uint8_t bytes[20] = {};
    uint32_t length = 0;
};

Override RandomOverride(Random& r) {
    Override o;
    o.use = r.Chance(30);
    if (!o.use) return o;
    o.length = static_cast<uint32_t>(r.Chance(85) ? 20 : r.In(0, 22));
    const int32_t fields[5] = {static_cast<int32_t>(o.length), r.In(-50, 80), r.In(-40, 40), r.In(-1, 4),
                               r.Chance(75) ? r.In(1, 3) : 0};
    std::memcpy(o.bytes, fields, sizeof fields);
    return o;
}

std::string Describe(int i, uint32_t res, const HDbinRecord9& p, const HDbinSettingsFile& s, const RefPage& page, int call) {
    std::ostringstream out;
    out << "case " << i << " call " << call << ": " << page.width << " x " << page.height << " at " << res
        << " dpi, mode " << (s.processMode.present ? static_cast<int64_t>(s.processMode.value) : 0) << ", noise mode "
        << (s.noiseReductionMode.present ? static_cast<int64_t>(s.noiseReductionMode.value) : 1) << ", radii "
        << p.meanRadius[0] << "/" << p.varianceRadius[0] << ", default " << p.defaultLevel;
    return out.str();
}

// Index of the first differing byte, or -1.
int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<int64_t>(i);
    return -1;
}

struct Stats {
    int created[2] = {0, 0};
    int calls = 0;
    int processed = 0;
    int mixedOutput = 0;
};

class HDbinDifferential : public FilesBesideLibraryTest {
protected:
    Stats stats;

    // Runs case i; returns false after a reported mismatch.
    void RunCase(int i) {
        Random r(kSeed + static_cast<uint32_t>(i) * 7919u);
        const uint32_t resolutions[] = {200, 300, 600, 200, 300, 600, 72, 100, 150, 240, 400, 500, 25, 1200};
        const uint32_t res = r.Pick(resolutions);
        const HDbinRecord9 r9 = RandomRecord9(r);
        const HDbinRecord5 r5 = RandomRecord5(r);
        const HDbinSettingsFile ini = RandomSettings(r);
        WriteParamFile(HDbinParamFile(r9, r5));
        if (ini.write)
            WriteBesideLibrary("TqVRX.ini", HDbinSettingsText(ini));
        else
            RemoveBesideLibrary("TqVRX.ini");

        HDbinReference ref;
        const uint32_t expectedNew = ref.Create(res, r9, r5, ini);
        const uint32_t cfg[2] = {kHDbinSection, res};
        VRXHandle handle = nullptr;
        const uint32_t gotNew = VRXBinNew2(cfg, nullptr, &handle);
        ASSERT_EQ(gotNew, expectedNew) << "case " << i << " create";
        ++stats.created[gotNew == VRX_OK];
        if (gotNew != VRX_OK) return;

        const int calls = r.Chance(20) ? r.In(2, 4) : 1;
        for (int call = 0; call < calls; ++call) {
            RefPage page = RandomPage(r);
            const Override o = RandomOverride(r);
            RefPage expected = page;
            const std::string what = Describe(i, res, r9, ini, page, call);
            VRXImageDesc desc{page.width, page.height, page.srcRowBytes, 8, page.width, page.height, page.dstRowBytes, 1};
            uint32_t got;
            uint32_t want = VRX_OK;
            if (o.use) {
                VRXBinOverride rec;
                std::memcpy(&rec, o.bytes, sizeof rec);
                want = ref.ApplyOverride(o.bytes, o.length);
                got = VRXBinDo2Ex(page.src.data(), page.dst.data(), &desc, &rec, handle);
            } else {
                got = VRXBinDo2(page.src.data(), page.dst.data(), &desc, handle);
            }
            if (want == VRX_OK) want = ref.Process(expected);
            EXPECT_EQ(got, want) << what;
            const int64_t s = FirstDifference(page.src, expected.src);
            EXPECT_EQ(s, -1) << what << ": levelled source differs at row " << s / page.srcRowBytes << " byte "
                             << s % page.srcRowBytes << ": library " << int(page.src[static_cast<size_t>(std::max<int64_t>(s, 0))])
                             << ", reference " << int(expected.src[static_cast<size_t>(std::max<int64_t>(s, 0))]);
            const int64_t d = FirstDifference(page.dst, expected.dst);
            EXPECT_EQ(d, -1) << what << ": destination differs at row " << d / page.dstRowBytes << " byte "
                             << d % page.dstRowBytes << ": library 0x" << std::hex
                             << int(page.dst[static_cast<size_t>(std::max<int64_t>(d, 0))]) << ", reference 0x"
                             << int(expected.dst[static_cast<size_t>(std::max<int64_t>(d, 0))]);
            ++stats.calls;
            if (got == VRX_OK) {
                ++stats.processed;
                size_t dark = 0, light = 0;
                for (uint32_t y = 0; y < page.height; ++y)
                    for (uint32_t x = 0; x < page.width; ++x)
                        ((page.dst[static_cast<size_t>(y) * page.dstRowBytes + x / 8] >> (7 - x % 8)) & 1u ? light : dark)++;
                if (dark && light) ++stats.mixedOutput;
            }
            if (s != -1 || d != -1) break;
        }
        EXPECT_EQ(VRXBinDelete2(handle), VRX_OK);
    }
};

TEST_F(HDbinDifferential, MatchesThePlainImplementationOnRandomPages) {
    if (const char* one = std::getenv("HDBIN_REF_CASE")) {
        RunCase(std::atoi(one));
        return;
    }
    for (int i = 0; i < kCases; ++i) {
        RunCase(i);
        if (HasFailure()) break;
    }
    std::printf("handles %d (refused %d), calls %d, processed %d, with light and dark output %d\n", stats.created[1],
                stats.created[0], stats.calls, stats.processed, stats.mixedOutput);
}

}  // namespace
