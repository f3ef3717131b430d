// The HD binarization against the plain second implementation in
// HDbinReference.cpp, through the public interface: random document-like
// pages, random parameter records and settings files, overrides and short
// sequences of pages on one handle.  The levelled source and the whole
// destination buffer (row padding included) must match byte for byte.
//
// Every case is built from its own seed, so one case can be rerun alone with
// HDBIN_REF_CASE=<n> in the environment (it then prints its records, settings
// file and, for small pages, the pixels).  A longer campaign: HDBIN_REF_SEED,
// HDBIN_REF_COUNT, HDBIN_REF_KEEP_GOING=1 (report every failing case) and
// HDBIN_REF_MAXSIDE (larger pages, radii up to 3); HDBIN_REF_STYLE forces the
// settings file's layout while a case is being reduced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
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

constexpr int kCases = 1500;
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
    const int32_t maxRadius = std::getenv("HDBIN_REF_MAXSIDE") ? 3 : r.Chance(10) ? 10 : 5;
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
    if (r.Chance(3)) {  // refused by the set-up
        const int16_t radius[] = {-1, 11, 32767, -32768};
        if (r.Chance(50))
            p.meanRadius[static_cast<size_t>(r.In(0, 4))] = r.Pick(radius);
        else
            p.varianceRadius[static_cast<size_t>(r.In(0, 4))] = r.Pick(radius);
        const uint16_t level[] = {255, 256, 0x7FFF, 0x8000, 0xFFFF};
        if (r.Chance(50)) p.defaultLevel = r.Pick(level);
    }
    if (r.Chance(12)) {  // values at the ends of their types
        const uint32_t flat[] = {0, 1, 0x7FFFFFFFu, 0xFFFFFFFFu, 16256, 16257};
        p.flatVariance = r.Pick(flat);
        const int32_t area[] = {-2000000000, -1, 0, 2000000000};
        p.minChildAreaWord = r.Pick(area);
        const int32_t ratio[] = {-20000, 0, 10000, 30000, 2000000000};
        p.misfitRatioWord = r.Pick(ratio);
        p.edgeRatioWord = r.Pick(ratio);
        const uint16_t shift[] = {0, 255, 300, 32767, 32768, 65535};
        p.whiteEdgeShift = r.Pick(shift);
        p.blackEdgeShift = r.Pick(shift);
        const int16_t mixed[] = {-1000, 0, 1000, 2000};
        p.mixedRatioWord = r.Pick(mixed);
        const uint32_t edge[] = {0, 1, 100000, 0x7FFFFFFFu, 0xFFFFFFFFu};
        p.edgeVariance = r.Pick(edge);
    }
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
    if (r.Chance(10)) {  // knots outside 0 <= x1 < x2 <= 255, odd gammas
        const uint16_t knot[] = {0, 1, 200, 255, 256, 300, 0x7FFF, 0x8000, 0xFFFF};
        c.x1 = r.Pick(knot);
        c.y1 = r.Pick(knot);
        c.x2 = r.Pick(knot);
        c.y2 = r.Pick(knot);
        const int16_t gamma[] = {-100, -50, 1, 33, 100, 32767};
        c.gammaHundredths = r.Pick(gamma);
    }
    return c;
}

HDbinSettingsFile RandomSettings(Random& r) {
    HDbinSettingsFile s;
    s.write = r.Chance(85);
    if (!s.write) return s;
    s.style = r.Chance(60) ? 0u : static_cast<uint32_t>(r.In(0, 31));
    auto maybe = [&](auto& key, auto value, int percent) {
        if (r.Chance(percent)) {
            key.present = true;
            key.value = value;
            key.raw.clear();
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
    if (r.Chance(15)) {  // value texts at the edges of formatted extraction
        struct Raw32 {
            const char* text;
            bool stored;
            int32_t value;
        };
        const Raw32 signedTexts[] = {{"99999999999", false, 0}, {"-99999999999", false, 0}, {"+17", true, 17},
                                     {"0x10", true, 0},          {"abc", false, 0},         {"(empty)", false, 0},
                                     {"1e3", true, 1},           {"-0", true, 0},           {"2147483647", true, INT32_MAX},
                                     {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}};
        struct RawU32 {
            const char* text;
            bool stored;
            uint32_t value;
        };
        const RawU32 unsignedTexts[] = {{"4294967296", false, 0}, {"-1", true, 0xFFFFFFFFu}, {"+3", true, 3},
                                        {"0x10", true, 0},         {"x", false, 0},           {"(empty)", false, 0},
                                        {"4294967295", true, 0xFFFFFFFFu}};
        struct RawDouble {
            const char* text;
            bool stored;
            double value;
        };
        const RawDouble doubleTexts[] = {{"1e400", false, 0},    {"abc", false, 0},  {"0.25", true, 0.25},
                                         {".5", true, 0.5},      {"-0.5", true, -0.5}, {"3", true, 3.0},
                                         {"0.125xyz", true, 0.125}, {"(empty)", false, 0}};
        auto raw = [&](auto& key, const auto& table) {
            const auto& t = r.Pick(table);
            key.raw = t.text;
            key.present = t.stored;
            key.value = t.value;
        };
        switch (r.In(0, 9)) {
            case 0: raw(s.thresholdAdjustFG, signedTexts); break;
            case 1: raw(s.thresholdAdjustBG, signedTexts); break;
            case 2: raw(s.noiseReductionThre, signedTexts); break;
            case 3: raw(s.blackEdgeAdjust, signedTexts); break;
            case 4: raw(s.whiteEdgeAdjust, signedTexts); break;
            case 5: raw(s.thresholdBG, unsignedTexts); break;
            case 6: raw(s.edgeSensitivity, unsignedTexts); break;
            case 7: raw(s.noiseReductionMode, unsignedTexts); break;
            case 8: raw(s.processMode, unsignedTexts); break;
            default: raw(s.edgeRegionThreRatio, doubleTexts); break;
        }
    }
    if (r.Chance(12)) {  // values at the ends of their types
        const int32_t big[] = {-2147483647 - 1, -70000, -256, 255, 256, 70000, 2147483647};
        maybe(s.thresholdAdjustFG, r.Pick(big), 50);
        maybe(s.thresholdAdjustBG, r.Pick(big), 50);
        maybe(s.blackEdgeAdjust, r.Pick(big), 30);
        maybe(s.whiteEdgeAdjust, r.Pick(big), 30);
        maybe(s.noiseReductionThre, r.Pick(big), 20);
        const uint32_t ubig[] = {0, 32767, 32768, 40000, 65535, 70000, 0xFFFFFFFFu};
        maybe(s.thresholdBG, r.Pick(ubig), 50);
        maybe(s.edgeSensitivity, r.Pick(ubig), 40);
        const uint32_t oddModes[] = {0, 1, 2, 3, 4, 7, 0xFFFFFFFFu};
        maybe(s.noiseReductionMode, r.Pick(oddModes), 40);
        maybe(s.processMode, r.Pick(oddModes), 30);
    }
    return s;
}

// A small scan: uneven paper, noise, text strokes, specks, pin holes in dark
// blocks and now and then a picture-like patch.
// A width or height of 0 asks for a random one.
RefPage RandomPage(Random& r, bool darkPaper, uint32_t width = 0, uint32_t height = 0) {
    RefPage page;
    const int32_t sizeClass = r.In(0, 9);
    const char* big = std::getenv("HDBIN_REF_MAXSIDE");  // larger pages for a campaign
    const int32_t maxSide = sizeClass == 0 ? 6 : sizeClass < 7 ? 140 : big ? std::atoi(big) : 320;
    page.width = static_cast<uint32_t>(r.In(1, maxSide));
    page.height = static_cast<uint32_t>(r.In(1, maxSide));
    if (width != 0) page.width = width;
    if (height != 0) page.height = height;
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
    if (r.Chance(30)) {  // rings with smooth fills between them, often around the top-left corner
        const int32_t cx = r.Chance(50) ? 0 : r.In(0, w - 1), cy = cx == 0 ? 0 : r.In(0, h - 1);
        const int32_t spacing = r.Chance(50) ? r.In(4, 24) : r.In(4, std::max(4, std::max(w, h))), line = r.In(1, 3);
        const bool radial = r.Chance(50);
        const int32_t fills[4] = {r.In(120, 240), r.In(60, 240), r.In(120, 240), r.In(60, 240)};
        const int32_t ramps[4] = {r.In(0, 120), r.In(0, 120), r.In(0, 120), r.In(0, 120)};
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t d = static_cast<int32_t>(std::sqrt(static_cast<double>((x - cx) * (x - cx) + (y - cy) * (y - cy))));
                const int32_t band = d / spacing, within = d % spacing;
                if (within < line)
                    at(x, y) = ink + r.In(0, 10);
                else
                    at(x, y) = fills[band % 4] - ramps[band % 4] * (radial ? within : x + y) / (radial ? spacing : std::max(1, w + h));
            }
    }
    if (r.Chance(10)) {  // a field of dots only: edges and flat paper both reach across the page
        const int32_t perMille = r.In(5, 120), dot = r.In(0, 80);
        for (int32_t& v : g) v = r.In(0, 999) < perMille ? dot : paper;
    }
    if (darkPaper) {  // everything darker, down to a background below twice its spread
        const int32_t top = r.Chance(50) ? r.In(3, 15) : r.In(10, 90);
        for (int32_t& v : g) v = std::clamp(v, 0, 255) * top / 255;
        if (r.Chance(50)) {  // blotches of random brightness, so the cell maxima spread widely
            const int32_t block = r.In(3, 30), low = r.In(0, 12);
            std::vector<int32_t> level(static_cast<size_t>((w / block + 1) * (h / block + 1)));
            for (int32_t& v : level) v = r.In(low, low + top);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    at(x, y) = std::min(at(x, y), level[static_cast<size_t>((y / block) * (w / block + 1) + x / block)]);
        }
        const int32_t bright = w * h / r.In(40, 3000);  // light specks lift a few cell maxima far up
        for (int32_t i = 0; i < bright; ++i) at(r.In(0, w - 1), r.In(0, h - 1)) = r.In(20, 250);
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

void DumpCase(uint32_t res, const HDbinRecord9& p, const HDbinRecord5& c, const HDbinSettingsFile& ini) {
    auto table = [](const std::array<int16_t, 5>& t) {
        std::ostringstream o;
        for (int16_t v : t) o << v << " ";
        return o.str();
    };
    std::printf("resolution %u\nmeanRadius %s\nvarianceRadius %s\nedgeVariance %u edgeRatio %d flatVariance %u minChildArea %d "
                "misfitRatio %d defaultLevel %u mixedRatio %d whiteShift %u blackShift %u\nminRegionSize %s\nnoiseArea %s\n"
                "curve %u %u %u %u gamma %d\n%s\n",
                res, table(p.meanRadius).c_str(), table(p.varianceRadius).c_str(), p.edgeVariance, p.edgeRatioWord,
                p.flatVariance, p.minChildAreaWord, p.misfitRatioWord, p.defaultLevel, p.mixedRatioWord, p.whiteEdgeShift,
                p.blackEdgeShift, table(p.minRegionSize).c_str(), table(p.noiseArea).c_str(), c.x1, c.y1, c.x2, c.y2,
                c.gammaHundredths, ini.write ? HDbinSettingsText(ini).c_str() : "(no settings file)");
}

// The library's handle and the reference side by side, created from the same
// files.
class HandlePair {
public:
    // With `slot`, the library side goes through the single-slot functions.
    HandlePair(uint32_t res, const HDbinRecord9& r9, const HDbinRecord5& r5, const HDbinSettingsFile& ini,
               bool slot = false)
        : slot_(slot) {
        WriteParamFile(HDbinParamFile(r9, r5));
        if (ini.write)
            WriteBesideLibrary("TqVRX.ini", HDbinSettingsText(ini));
        else
            RemoveBesideLibrary("TqVRX.ini");
        expectedNew = ref.Create(res, r9, r5, ini);
        const uint32_t cfg[2] = {kHDbinSection, res};
        gotNew = slot_ ? VRXBinNew(cfg, nullptr) : VRXBinNew2(cfg, nullptr, &handle);
    }
    // A create call that fails still leaves a live handle to delete.
    ~HandlePair() {
        if (slot_) {
            EXPECT_EQ(VRXBinDelete(), VRX_OK);
        } else if (handle != nullptr) {
            EXPECT_EQ(VRXBinDelete2(handle), VRX_OK);
        }
    }
    HandlePair(const HandlePair&) = delete;
    HandlePair& operator=(const HandlePair&) = delete;

    // Processes the page on both sides; `page` ends as the library left it,
    // `expected` as the reference did.
    void Call(RefPage& page, RefPage& expected, const Override& o) {
        expected = page;
        VRXImageDesc desc{page.width, page.height, page.srcRowBytes, 8, page.width, page.height, page.dstRowBytes, 1};
        want = VRX_OK;
        if (o.use) {
            VRXBinOverride rec;
            std::memcpy(&rec, o.bytes, sizeof rec);
            want = ref.ApplyOverride(o.bytes, o.length);
            got = VRXBinDo2Ex(page.src.data(), page.dst.data(), &desc, &rec, handle);
        } else {
            got = slot_ ? VRXBinDo(page.src.data(), page.dst.data(), &desc)
                        : VRXBinDo2(page.src.data(), page.dst.data(), &desc, handle);
        }
        if (want == VRX_OK) want = ref.Process(expected);
    }

    HDbinReference ref;
    VRXHandle handle = nullptr;
    uint32_t expectedNew = 0, gotNew = 0;
    uint32_t want = 0, got = 0;

private:
    bool slot_ = false;
};

// The first difference between both sides of a call, or an empty text.
std::string Difference(const HandlePair& h, const RefPage& page, const RefPage& expected) {
    std::ostringstream out;
    if (h.got != h.want) {
        out << "result " << h.got << ", reference " << h.want;
        return out.str();
    }
    const int64_t s = FirstDifference(page.src, expected.src);
    if (s >= 0) {
        out << "levelled source differs at row " << s / page.srcRowBytes << " byte " << s % page.srcRowBytes
            << ": library " << int(page.src[static_cast<size_t>(s)]) << ", reference " << int(expected.src[static_cast<size_t>(s)]);
        return out.str();
    }
    const int64_t d = FirstDifference(page.dst, expected.dst);
    if (d >= 0)
        out << "destination differs at row " << d / page.dstRowBytes << " byte " << d % page.dstRowBytes << ": library 0x"
            << std::hex << int(page.dst[static_cast<size_t>(d)]) << ", reference 0x" << int(expected.dst[static_cast<size_t>(d)]);
    return out.str();
}

RefPage UniformPage(uint32_t w, uint32_t h, uint8_t level) {
    RefPage page;
    page.width = w;
    page.height = h;
    page.srcRowBytes = w + 3;
    page.dstRowBytes = (w + 7) / 8 + 2;
    page.src.assign(static_cast<size_t>(page.srcRowBytes) * h, kSrcPadding);
    page.dst.assign(static_cast<size_t>(page.dstRowBytes) * h, kDstPadding);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) page.src[static_cast<size_t>(y) * page.srcRowBytes + x] = level;
    return page;
}

Override MakeOverride(int32_t esDown, int32_t bgDown, int32_t noiseLevel, uint32_t level) {
    Override o;
    o.use = true;
    o.length = 20;
    const int32_t fields[5] = {20, esDown, bgDown, noiseLevel, static_cast<int32_t>(level)};
    std::memcpy(o.bytes, fields, sizeof fields);
    return o;
}

// For a case run alone: the source before and after (library / reference)
// and both destinations, for pages small enough to read.
void PrintPages(const RefPage& before, const RefPage& lib, const RefPage& ref) {
    if (before.width > 40 || before.height > 40) return;
    for (uint32_t y = 0; y < before.height; ++y) {
        std::printf("row %2u src", y);
        for (uint32_t x = 0; x < before.width; ++x) std::printf(" %3d", before.src[static_cast<size_t>(y) * before.srcRowBytes + x]);
        std::printf("\n       lib");
        for (uint32_t x = 0; x < before.width; ++x) std::printf(" %3d", lib.src[static_cast<size_t>(y) * lib.srcRowBytes + x]);
        std::printf("\n       ref");
        for (uint32_t x = 0; x < before.width; ++x) std::printf(" %3d", ref.src[static_cast<size_t>(y) * ref.srcRowBytes + x]);
        std::printf("\n       dst lib");
        for (uint32_t x = 0; x < lib.dstRowBytes; ++x) std::printf(" %02x", lib.dst[static_cast<size_t>(y) * lib.dstRowBytes + x]);
        std::printf("  ref");
        for (uint32_t x = 0; x < ref.dstRowBytes; ++x) std::printf(" %02x", ref.dst[static_cast<size_t>(y) * ref.dstRowBytes + x]);
        std::printf("\n");
    }
}

// HDBIN_REF_SEED and HDBIN_REF_COUNT run a longer campaign than the suite's.
uint32_t Seed() {
    const char* seed = std::getenv("HDBIN_REF_SEED");
    return seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : kSeed;
}

int CaseCount() {
    const char* count = std::getenv("HDBIN_REF_COUNT");
    return count ? std::atoi(count) : kCases;
}

class HDbinDifferential : public FilesBesideLibraryTest {
protected:
    Stats stats;

    void RunCase(int i) {
        Random r(Seed() + static_cast<uint32_t>(i) * 7919u);
        const uint32_t resolutions[] = {200, 300, 600, 200, 300, 600, 72, 100, 150, 240, 400, 500, 25, 1200};
        const uint32_t res = r.Pick(resolutions);
        HDbinRecord9 r9 = RandomRecord9(r);
        const bool darkPaper = r.Chance(10);
        if (darkPaper) r9.defaultLevel = static_cast<uint16_t>(r.In(0, 40));
        const HDbinRecord5 r5 = RandomRecord5(r);
        HDbinSettingsFile ini = RandomSettings(r);
        if (const char* style = std::getenv("HDBIN_REF_STYLE")) ini.style = static_cast<uint32_t>(std::atoi(style));
        if (std::getenv("HDBIN_REF_CASE")) DumpCase(res, r9, r5, ini);

        const bool slot = r.Chance(10);
        HandlePair h(res, r9, r5, ini, slot);
        ASSERT_EQ(h.gotNew, h.expectedNew) << "case " << i << " create";
        ++stats.created[h.gotNew == VRX_OK];
        if (h.gotNew != VRX_OK) return;

        const int calls = r.Chance(20) ? r.In(2, 4) : 1;
        for (int call = 0; call < calls; ++call) {
            RefPage page = RandomPage(r, darkPaper);
            Override o = RandomOverride(r);
            if (slot) o.use = false;  // the single-slot form has no override
            if (std::getenv("HDBIN_REF_CASE") && o.use) {
                int32_t f[5];
                std::memcpy(f, o.bytes, sizeof f);
                std::printf("override length %u: %d %d %d %d\n", o.length, f[1], f[2], f[3], f[4]);
            }
            RefPage expected;
            const RefPage before = page;
            h.Call(page, expected, o);
            if (std::getenv("HDBIN_REF_CASE")) PrintPages(before, page, expected);
            ++stats.calls;
            const std::string difference = Difference(h, page, expected);
            EXPECT_EQ(difference, "") << Describe(i, res, r9, ini, page, call);
            if (!difference.empty()) return;
            if (h.got == VRX_OK) {
                ++stats.processed;
                size_t dark = 0, light = 0;
                for (uint32_t y = 0; y < page.height; ++y)
                    for (uint32_t x = 0; x < page.width; ++x)
                        ((page.dst[static_cast<size_t>(y) * page.dstRowBytes + x / 8] >> (7 - x % 8)) & 1u ? light : dark)++;
                if (dark && light) ++stats.mixedOutput;
            }
        }
    }
};

TEST_F(HDbinDifferential, MatchesThePlainImplementationOnRandomPages) {
    if (const char* one = std::getenv("HDBIN_REF_CASE")) {
        RunCase(std::atoi(one));
        return;
    }
    for (int i = 0; i < CaseCount(); ++i) {
        RunCase(i);
        if (HasFailure() && !std::getenv("HDBIN_REF_KEEP_GOING")) break;
    }
    std::printf("handles %d (refused %d), calls %d, processed %d, with light and dark output %d\n", stats.created[1],
                stats.created[0], stats.calls, stats.processed, stats.mixedOutput);
    const RefCoverage& c = g_refCoverage;
    std::printf("levelled %d (per pixel %d, spread limited %d), absorbed %d, varied %d, uniform by child %d / ancestor %d / "
                "histogram %d, tree groups %d, page votes %d, small flat %d, inherited %d, specks flipped %d, mutual parents %d\n",
                c.levelled, c.levelledPerPixel, c.clampedLevel, c.absorbed, c.variedThresholds, c.uniformByChild,
                c.uniformByAncestor, c.uniformByHistogram, c.treeGroups, c.pageVotes, c.smallFlat, c.inheritedThresholds,
                c.specksFlipped, c.mutualParents);
}

}  // namespace

// Fixed pages for paths that random pages seldom reach.
class HDbinDifferentialFixed : public FilesBesideLibraryTest {
protected:
    void Expect(HandlePair& h, RefPage page, const Override& o, const std::string& what) {
        RefPage expected;
        h.Call(page, expected, o);
        EXPECT_EQ(Difference(h, page, expected), "") << what;
    }
};

// A nearly black page whose cells reach at most level 6, with one light
// pixel per quadrant: the background is about 6 while the light pixels
// spread the levels above it, so the spread is limited to half the
// background.  At 20 dpi every pixel is a cell (per-pixel weights), at
// 300 dpi the weights are blended per block.
TEST_F(HDbinDifferentialFixed, DarkPageWithSpreadAboveHalfTheBackground) {
    const int before = g_refCoverage.clampedLevel;
    const struct {
        uint32_t res, side;
    } pages[] = {{20, 60}, {20, 90}, {300, 480}};
    for (const auto& p : pages)
        for (uint32_t mode : {0u, 2u, 3u}) {
            HDbinRecord9 r9;
            r9.defaultLevel = 0;
            HDbinSettingsFile ini;
            ini.write = true;
            ini.processMode = {true, mode, ""};
            HandlePair h(p.res, r9, HDbinRecord5(), ini);
            ASSERT_EQ(h.gotNew, VRX_OK);
            Random r(p.side + mode);
            RefPage page = UniformPage(p.side, p.side, 0);
            for (uint32_t y = 0; y < p.side; ++y)
                for (uint32_t x = 0; x < p.side; ++x)
                    page.src[static_cast<size_t>(y) * page.srcRowBytes + x] = static_cast<uint8_t>(r.In(0, 6));
            for (uint32_t q = 0; q < 4; ++q) {
                const uint32_t x = (q % 2) * p.side / 2 + static_cast<uint32_t>(r.In(0, static_cast<int32_t>(p.side) / 2 - 1));
                const uint32_t y = (q / 2) * p.side / 2 + static_cast<uint32_t>(r.In(0, static_cast<int32_t>(p.side) / 2 - 1));
                page.src[static_cast<size_t>(y) * page.srcRowBytes + x] = static_cast<uint8_t>(r.In(150, 250));
            }
            Expect(h, page, Override(), "dark page " + std::to_string(p.side) + " at " + std::to_string(p.res) + " dpi, mode " +
                                            std::to_string(mode));
        }
    EXPECT_GT(g_refCoverage.clampedLevel, before) << "the pages no longer reach the limited spread";
}

// Dark dots on the diagonal, three pixels apart: with a 3 x 3 variance
// window the busy blocks around them touch at their corners, so one edge
// region runs from corner to corner while the paper, passing between the
// corners, stays one flat region.  Both cover the whole page, so each
// encloses the other and becomes the other's parent: every walk through the
// tree must still end.
TEST_F(HDbinDifferentialFixed, EdgeAndFlatRegionsThatEncloseEachOther) {
    const int before = g_refCoverage.mutualParents;
    for (uint32_t n : {10u, 20u, 40u})
        for (uint32_t mode : {0u, 1u, 2u})
            for (uint32_t flatVariance : {0u, 100000u}) {
                HDbinRecord9 r9;
                r9.varianceRadius = {1, 1, 1, 1, 1};
                r9.meanRadius = {1, 1, 1, 1, 1};
                r9.minRegionSize = {5, 5, 5, 5, 5};
                r9.flatVariance = flatVariance;
                HDbinSettingsFile ini;
                ini.write = true;
                ini.processMode = {true, mode, ""};
                ini.noiseReductionMode = {true, 3, ""};
                HandlePair h(300, r9, HDbinRecord5(), ini);
                ASSERT_EQ(h.gotNew, VRX_OK);
                RefPage page = UniformPage(3 * n, 3 * n, 200);
                for (uint32_t k = 0; k < n; ++k) page.src[static_cast<size_t>(3 * k + 1) * page.srcRowBytes + 3 * k + 1] = 0;
                // A second, smaller flat region inside the edge chain's box.
                page.src[static_cast<size_t>(3 * n - 2) * page.srcRowBytes + 2] = 0;
                Expect(h, page, MakeOverride(0, 0, 0, 0), "diagonal of " + std::to_string(n) + " dots, mode " + std::to_string(mode) +
                                                             ", flat variance " + std::to_string(flatVariance));
            }
    EXPECT_GT(g_refCoverage.mutualParents, before) << "the pages no longer make regions enclose each other";
}

// One flat region of 16,777,260 pixels (above the exact tiers) with levels
// 150, 151 and 153 in the proportions 2 : 15 : 37.  Its variance is exactly
// 1, but formed in double precision as S2 / n - (S1 / n)^2 it comes out just
// below 1, so with flatVariance 1 the region is uniform, takes the level 151
// from its own histogram and writes the 150s dark; measured exactly it would
// be varied and take the default level 100, all light.
TEST_F(HDbinDifferentialFixed, HugeRegionMeasuredInDoublePrecision) {
    constexpr uint32_t kWidth = 540, kHeight = 31069, kUnit = 310690;
    HDbinRecord9 r9;
    r9.meanRadius = {0, 0, 0, 0, 0};
    r9.varianceRadius = {0, 0, 0, 0, 0};
    r9.edgeVariance = 1000;
    r9.flatVariance = 1;
    r9.defaultLevel = 100;
    r9.misfitRatioWord = 500;
    HDbinSettingsFile ini;
    ini.write = true;
    ini.processMode = {true, 2, ""};
    ini.noiseReductionMode = {true, 0, ""};
    HandlePair h(300, r9, HDbinRecord5(), ini);
    ASSERT_EQ(h.gotNew, VRX_OK);
    RefPage page = UniformPage(kWidth, kHeight, 153);
    for (uint32_t i = 0; i < 17 * kUnit; ++i)
        page.src[static_cast<size_t>(i / kWidth) * page.srcRowBytes + i % kWidth] = i < 2 * kUnit ? 150 : 151;
    const int before = g_refCoverage.hugeRegions;
    RefPage expected;
    h.Call(page, expected, MakeOverride(0, 0, 0, 0));
    EXPECT_EQ(g_refCoverage.hugeRegions, before + 1);
    EXPECT_EQ(expected.dst[0], 0x00) << "the reference should take the level 151 (150s dark)";
    EXPECT_EQ(Difference(h, page, expected), "");
}

// Pages as wide as the labeling allows (columns up to 65,534), with text and
// specks up to the last column, in every mode and at a block and a per-pixel
// resolution.
TEST_F(HDbinDifferentialFixed, PagesAsWideAsTheLabelingAllows) {
    Random r(65535);
    for (uint32_t width : {65535u, 40001u})
        for (uint32_t mode : {0u, 1u, 2u, 3u}) {
            const uint32_t res = mode % 2 == 0 ? 300 : 150;
            HDbinRecord9 r9;
            r9.meanRadius = {2, 2, 2, 2, 2};
            r9.varianceRadius = {1, 1, 1, 1, 1};
            HDbinSettingsFile ini;
            ini.write = true;
            ini.processMode = {true, mode, ""};
            ini.noiseReductionMode = {true, 3, ""};
            HandlePair h(res, r9, HDbinRecord5(), ini);
            ASSERT_EQ(h.gotNew, VRX_OK);
            RefPage page = RandomPage(r, false, width, static_cast<uint32_t>(r.In(2, 6)));
            for (uint32_t y = 0; y < page.height; ++y)  // ink in the last columns
                for (uint32_t x = width - 3; x < width; ++x)
                    if ((x + y) % 3 != 0) page.src[static_cast<size_t>(y) * page.srcRowBytes + x] = 20;
            Expect(h, page, Override(), "width " + std::to_string(width) + ", mode " + std::to_string(mode));
        }
}

// Pages the process call refuses or treats specially: no pixels (256), wider
// than 65,535 pixels (512), and both pages untouched either way.
TEST_F(HDbinDifferentialFixed, EmptyAndTooWidePages) {
    HandlePair h(300, HDbinRecord9(), HDbinRecord5(), HDbinSettingsFile());
    ASSERT_EQ(h.gotNew, VRX_OK);
    for (const auto& size : {std::pair<uint32_t, uint32_t>{0, 5}, {7, 0}, {0, 0}, {65536, 1}, {70000, 2}}) {
        RefPage page = UniformPage(size.first, size.second, 100);
        if (page.src.empty()) {  // buffers must not be null
            page.src.assign(16, kSrcPadding);
            page.dst.assign(16, kDstPadding);
        }
        Expect(h, page, Override(), std::to_string(size.first) + " x " + std::to_string(size.second));
    }
}

// ThresholdAdjustBG = INT32_MIN from the settings file, then an override with
// thresholdBGDown = 19: the difference lies below the 32-bit range and ends
// limited to -255, so every gray pixel of a flat page is dark (it once
// wrapped to +255, all light).
TEST_F(HDbinDifferentialFixed, OverrideNearTheEndsOfInt32) {
    HDbinSettingsFile ini;
    ini.write = true;
    ini.thresholdAdjustBG = {true, INT32_MIN, ""};
    ini.processMode = {true, 2, ""};
    HandlePair h(300, HDbinRecord9(), HDbinRecord5(), ini);
    ASSERT_EQ(h.gotNew, VRX_OK);
    Expect(h, UniformPage(8, 1, 128), MakeOverride(0, 19, 0, 0), "ThresholdAdjustBG INT32_MIN, thresholdBGDown 19");
    HDbinSettingsFile high = ini;
    high.thresholdAdjustBG = {true, INT32_MAX, ""};
    high.edgeSensitivity = {true, 0x7FFFFFFFu, ""};
    HandlePair g(300, HDbinRecord9(), HDbinRecord5(), high);
    ASSERT_EQ(g.gotNew, VRX_OK);
    Expect(g, UniformPage(8, 1, 128), MakeOverride(-5, -19, 0, 0), "ThresholdAdjustBG and EdgeSensitivity INT32_MAX, downs negative");
}
