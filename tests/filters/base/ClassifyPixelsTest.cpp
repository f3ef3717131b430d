// Pixel classification against a direct evaluation of every window, and the
// cases that show single rules: flat pages, thin lines, border clearing,
// clamped rows, invalid windows and failed buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BasePage.h"
#include "EveryCpuLevel.h"
#include "platform/AllocationFault.h"

namespace vrx {
namespace {

using vrxtest::ClassParams;
using vrxtest::Codes;
using vrxtest::GrayPage;
using vrxtest::PutPage;

// Class code of (x, y) from window sums taken pixel by pixel.
uint8_t ReferenceCode(const GrayPage& page, uint32_t x, uint32_t y, const BaseParamBlock& p) {
    const auto gray = [&](int64_t cx, int64_t cy) -> uint32_t {
        cx = std::clamp<int64_t>(cx, 0, page.width - 1);
        cy = std::clamp<int64_t>(cy, 0, page.height - 1);
        return page.at(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
    };
    uint32_t sum[3], dev[3];
    for (int reach = 1; reach <= 3; ++reach) {
        uint64_t s = 0, q = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const uint32_t g = gray(int64_t{x} + dx, int64_t{y} + dy);
                s += g;
                q += g * g;
            }
        const uint64_t n = (2 * reach + 1) * (2 * reach + 1);
        sum[reach - 1] = static_cast<uint32_t>(s);
        dev[reach - 1] = static_cast<uint32_t>(n * q - s * s);
    }
    const uint32_t areas[3] = {9, 25, 49};
    const uint32_t n = areas[p.varianceWindow];
    const bool detailed = dev[p.varianceWindow] >= p.detailVariance * n * n;
    const uint32_t g = gray(x, y);
    bool low = false, medium = false;
    for (int w = 0; w < 3; ++w) {
        low = low || dev[w] < p.lowVariance * areas[w] * areas[w];
        medium = medium || dev[w] < p.highVariance * areas[w] * areas[w];
    }
    const uint8_t lift = detailed ? 5 : 0;
    if (low) return detailed ? (n * g < sum[p.varianceWindow] ? 11 : 10) : 5;
    if (medium) return static_cast<uint8_t>((9 * g >= sum[0] ? 3 : 4) + lift);
    if (9 * g < sum[0] && 25 * g < sum[1] && 49 * g < sum[2]) return static_cast<uint8_t>(2 + lift);
    const auto v = [&](int dx, int dy) { return static_cast<int32_t>(gray(int64_t{x} + dx, int64_t{y} + dy)); };
    const int32_t across = v(-1, -1) + v(-1, 0) + v(-1, 1) + v(1, -1) + v(1, 0) + v(1, 1) -
                           2 * (v(0, -1) + v(0, 0) + v(0, 1));
    const int32_t along = v(-1, -1) + v(0, -1) + v(1, -1) + v(-1, 1) + v(0, 1) + v(1, 1) -
                          2 * (v(-1, 0) + v(0, 0) + v(1, 0));
    const int32_t bendColumn = v(0, -1) - 2 * v(0, 0) + v(0, 1);
    const int32_t bendRow = v(-1, 0) - 2 * v(0, 0) + v(1, 0);
    const bool line = (across >= p.lineContrast && bendColumn >= p.lineCurveMin && bendColumn <= p.lineCurveMax) ||
                      (along >= p.lineContrast && bendRow >= p.lineCurveMin && bendRow <= p.lineCurveMax);
    return static_cast<uint8_t>((line ? 2 : 1) + lift);
}

// Unsaturated noise over smooth shapes, with dark strokes: every case occurs.
GrayPage Textured(uint32_t w, uint32_t h, uint32_t seed) {
    GrayPage page(w, h, 200);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            int32_t g = ((x / 9 + y / 7) % 3 == 0) ? 220 : 150;
            if (x % 11 == 3 || y % 13 == 5) g = 40;
            g += static_cast<int32_t>(rng() % 41) - 20;
            if (rng() % 17 == 0) g = 1 + static_cast<int32_t>(rng() % 254);
            page.at(x, y) = static_cast<uint8_t>(std::clamp(g, 1, 254));
        }
    return page;
}

// Paper of slight noise with blocks of dark print: runs of flat pixels
// wider than a vector step, and every kind of edge between them.
GrayPage Paper(uint32_t w, uint32_t h, uint32_t seed) {
    GrayPage page(w, h, 200);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const bool print = (x / 40 + y / 12) % 5 == 0 && x % 40 < 25 && y % 12 < 6;
            const int32_t spread = print ? 41 : 7;
            const int32_t g = (print ? 60 : 200) + static_cast<int32_t>(rng() % spread) - spread / 2;
            page.at(x, y) = static_cast<uint8_t>(g);
        }
    return page;
}

TEST(ClassifyPixels, MatchesDirectWindowSums) {
    enum Limits {
        kScan,
        kDetailBelowHigh,  // detail limit below the high limit: detailed medium and flat codes
        kUpperHalf,        // limits times N^2 at or above 2^31, one of them wrapping past 2^32
        kPaper,            // a low limit that leaves whole runs of pixels flat, some of them detailed
    };
    struct Case {
        uint32_t width, height;
        int16_t window;
        Limits limits;
    };
    // Odd and even widths, pages shorter than a window, wide pages whose
    // rows take many vector steps and pieces, and a row whose last piece is
    // narrower than a vector step; each at every processor level.
    const Case cases[] = {
        {37, 23, 0, kScan},       {36, 23, 1, kDetailBelowHigh},   {13, 5, 2, kScan},
        {1, 1, 0, kDetailBelowHigh}, {2, 3, 1, kScan},             {5000, 31, 2, kScan},
        {5001, 29, 0, kDetailBelowHigh}, {300, 40, 1, kDetailBelowHigh}, {1030, 9, 1, kScan},
        {70, 20, 2, kUpperHalf},  {70, 20, 1, kUpperHalf},         {600, 40, 0, kPaper},
        {600, 40, 1, kPaper},     {600, 40, 2, kPaper},
    };
    uint32_t counts[12] = {};
    vrxtest::ForEveryCpuLevel([&](CpuLevel) {
    for (const Case& c : cases) {
        const uint32_t seed = c.width * 7 + c.height;
        const GrayPage page = c.limits == kPaper ? Paper(c.width, c.height, seed) : Textured(c.width, c.height, seed);
        BaseParamBlock params = ClassParams(c.window);
        if (c.limits == kDetailBelowHigh) {
            params.detailVariance = 60;
            params.highVariance = 400;
            params.lowVariance = 30;
        } else if (c.limits == kUpperHalf) {
            params.detailVariance = 1'000'000;  // x 2401 = 2,401,000,000; x 625 below 2^31
            params.highVariance = 900'000;      // x 2401 = 2,160,900,000: every pixel is at most medium
            params.lowVariance = 1'800'000;     // x 2401 wraps to 26,832,704
        } else if (c.limits == kPaper) {
            params.detailVariance = 2;
            params.highVariance = 900;
            params.lowVariance = 20;
        }
        CVRX_Base base;
        base.baseParams = params;
        PutPage(base, page);
        ASSERT_EQ(base.ClassifyPixels(), kOk);
        ASSERT_EQ(base.classMapRowBytes, (c.width + 1) / 2);
        uint32_t mismatches = 0;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                const uint8_t expected = ReferenceCode(page, x, y, params);
                ++counts[expected];
                if (base.ClassAt(x, y) != expected && ++mismatches < 5)
                    ADD_FAILURE() << c.width << "x" << c.height << " at " << x << "," << y << ": "
                                  << int(base.ClassAt(x, y)) << " expected " << int(expected);
            }
        EXPECT_EQ(mismatches, 0u) << c.width << "x" << c.height;
        // The odd width's spare nibble stays clear.
        if (c.width % 2 == 1) {
            for (uint32_t y = 0; y < c.height; ++y) EXPECT_EQ(base.ClassRow(y)[c.width / 2] & 0x0F, 0);
        }
        EXPECT_FALSE(base.sumTable);
        EXPECT_FALSE(base.dev7);
        EXPECT_TRUE(base.classMap);
    }
    });
    for (uint32_t code = 1; code <= 11; ++code) EXPECT_GT(counts[code], 0u) << "code " << code;
}

TEST(ClassifyPixels, UniformPageIsFlat) {
    GrayPage page(9, 6, 128);
    CVRX_Base base;
    base.baseParams = ClassParams(1);
    PutPage(base, page);
    ASSERT_EQ(base.ClassifyPixels(), kOk);
    EXPECT_EQ(Codes(base), std::vector<uint8_t>(9 * 6, kClassFlat));
}

TEST(ClassifyPixels, ThinDarkLineIsDarkHighVariance) {
    GrayPage page(15, 12, 230);
    for (uint32_t y = 0; y < 12; ++y) page.at(7, y) = 30;
    CVRX_Base base;
    base.baseParams = ClassParams(0);
    base.baseParams.lineContrast = 30000;  // the line test alone could not pass
    PutPage(base, page);
    ASSERT_EQ(base.ClassifyPixels(), kOk);
    for (uint32_t y = 0; y < 12; ++y) {
        const uint8_t code = base.ClassAt(7, y);
        EXPECT_TRUE(code == kClassHighDark || code == kClassHighDark + kClassDetailOffset) << y;
    }
}

TEST(ClassifyPixels, LinePixelsAmongLightHighVarianceBecomeDark) {
    // With a line test that every pixel passes, exactly the light
    // high-variance codes (1 and 6) move to the dark ones (2 and 7).
    GrayPage page = Textured(21, 17, 5);
    CVRX_Base off, on;
    off.baseParams = ClassParams(0);
    off.baseParams.lineContrast = 30000;
    on.baseParams = ClassParams(0);
    on.baseParams.lineContrast = -30000;  // every high-variance pixel is a line pixel
    on.baseParams.lineCurveMin = -30000;
    on.baseParams.lineCurveMax = 30000;
    PutPage(off, page);
    PutPage(on, page);
    ASSERT_EQ(off.ClassifyPixels(), kOk);
    ASSERT_EQ(on.ClassifyPixels(), kOk);
    uint32_t changed = 0;
    for (uint32_t y = 0; y < 17; ++y)
        for (uint32_t x = 0; x < 21; ++x) {
            const uint8_t a = off.ClassAt(x, y), b = on.ClassAt(x, y);
            if (a == kClassHighLight || a == kClassHighLight + kClassDetailOffset) {
                EXPECT_EQ(b, a + 1) << x << "," << y;
                ++changed;
            } else {
                EXPECT_EQ(b, a) << x << "," << y;
            }
        }
    EXPECT_GT(changed, 0u);
}

TEST(ClearBorderClasses, SaturatedRunsAtEdges) {
    // A black margin of 10 on every row: 16 codes cleared per row.
    GrayPage margin = Textured(40, 30, 11);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 10; ++x) margin.at(x, y) = 0;
    CVRX_Base base;
    base.baseParams = ClassParams(0);
    PutPage(base, margin);
    ASSERT_EQ(base.ClassifyPixels(), kOk);
    for (uint32_t y = 0; y < 30; ++y) {
        for (uint32_t x = 0; x < 16; ++x) EXPECT_EQ(base.ClassAt(x, y), kClassCleared) << x << "," << y;
        EXPECT_NE(base.ClassAt(16, y), kClassCleared) << y;
    }
}

TEST(ClearBorderClasses, RowsAndColumnsFromBothEnds) {
    GrayPage page = Textured(30, 20, 3);
    for (uint32_t x = 0; x < 30; ++x) page.at(x, 9) = 255;       // a white row, end to end
    page.at(29, 2) = 0, page.at(28, 2) = 255;                    // a run of 2 at a right end
    page.at(4, 19) = 255;                                        // a run of 1 at a bottom end
    CVRX_Base base;
    base.baseParams = ClassParams(1);
    PutPage(base, page);
    ASSERT_EQ(base.ClassifyPixels(), kOk);
    // The cleared spans, and the first pixel beyond each keeps its code.
    for (uint32_t x = 0; x < 30; ++x) EXPECT_EQ(base.ClassAt(x, 9), kClassCleared) << x;
    for (uint32_t x = 22; x < 30; ++x) EXPECT_EQ(base.ClassAt(x, 2), kClassCleared) << x;
    for (uint32_t y = 13; y < 20; ++y) EXPECT_EQ(base.ClassAt(4, y), kClassCleared) << y;
    EXPECT_EQ(base.ClassAt(4, 12), ReferenceCode(page, 4, 12, base.baseParams));
    EXPECT_EQ(base.ClassAt(21, 2), ReferenceCode(page, 21, 2, base.baseParams));
    // Columns crossing the white row: it is not at a column end, so only the
    // row pass clears it.
    EXPECT_EQ(base.ClassAt(10, 8), ReferenceCode(page, 10, 8, base.baseParams));
}

TEST(ClassifyPixels, ThreeRowPageReadsOnlyItsRows) {
    // The page buffer holds exactly three rows: clamped window rows must not
    // reach past them (the sanitizer build checks the reads).
    GrayPage page = Textured(12, 3, 9);
    page.bytes.shrink_to_fit();
    CVRX_Base base;
    base.baseParams = ClassParams(2);
    PutPage(base, page);
    ASSERT_EQ(base.ClassifyPixels(), kOk);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 12; ++x) EXPECT_EQ(base.ClassAt(x, y), ReferenceCode(page, x, y, base.baseParams));
}

TEST(ClassifyPixels, InvalidWindowFailsBeforeReadingPixels) {
    for (int16_t window : {int16_t{3}, int16_t{-1}}) {
        CVRX_Base base;
        base.baseParams = ClassParams(window);
        base.width = 8;
        base.height = 4;
        base.srcRowBytes = 8;
        base.srcPixels = nullptr;  // any read would fault
        EXPECT_EQ(base.ClassifyPixels(), kInvalid);
        EXPECT_TRUE(base.classMap);  // the buffers stay until release
        EXPECT_TRUE(base.sumTable);
        EXPECT_TRUE(base.sum7);
    }
}

TEST(ClassifyPixels, EachBufferFailureReportsOutOfMemory) {
    const GrayPage page = Textured(10, 8, 1);
    uint32_t nth = 1;
    const int64_t live = platform::LiveAllocations();
    for (;; ++nth) {
        // Nothing the object took outlives it, whichever allocation failed.
        struct LeakCheck {
            int64_t before;
            ~LeakCheck() { EXPECT_EQ(platform::LiveAllocations(), before); }
        } leakCheck{live};
        CVRX_Base base;
        base.baseParams = ClassParams(0);
        PutPage(base, page);
        platform::FailNthAllocation(nth);
        const Result r = base.ClassifyPixels();
        platform::FailNthAllocation(0);
        if (r != kOutOfMemory) {
            EXPECT_EQ(r, kOk);
            break;
        }
    }
    EXPECT_EQ(nth, 11u) << "class map, two tables, six row arrays and the row of codes";
}

}  // namespace
}  // namespace vrx
