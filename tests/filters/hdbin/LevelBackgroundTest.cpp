// Background levelling: which pixels change, and the background analysis
// at its edges (empty quadrants, small backgrounds, wide spreads).
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <set>

#include "EveryCpuLevel.h"
#include "HDbinRecords.h"
#include "filters/hdbin/BackgroundLevel.h"
#include "filters/hdbin/LevelBackground.h"

namespace {

using hdbintest::Page;
using vrx::GrayPage;

struct Tables {
    uint8_t identity[256];
    uint8_t inverse[256];
    Tables() {
        for (int i = 0; i < 256; ++i) {
            identity[i] = static_cast<uint8_t>(i);
            inverse[i] = static_cast<uint8_t>(255 - i);
        }
    }
};

GrayPage View(Page& p) { return GrayPage{p.src.data(), p.width, p.height, p.srcRowBytes}; }

// Gray paper whose cells have maxima spread over 190..219 and contrast
// below 32, so every cell is flat and the levelling table is not the identity.
void SpreadPaper(Page& p, uint32_t cell) {
    p.Rect(0, 0, p.width, p.height, 190);
    for (uint32_t y = 0; y + cell <= p.height; y += cell)
        for (uint32_t x = 0; x + cell <= p.width; x += cell)
            p.at(x + 1, y + 1) = static_cast<uint8_t>(190 + ((x / cell) * 7 + (y / cell) * 3) % 30);
}

TEST(LevelBackground, WhitePaperIsLeftAloneToneTableIncluded) {
    const Tables t;
    Page p(240, 180, 255);
    for (uint32_t y = 0; y < p.height; y += 5) p.at((y * 7) % p.width, y) = 252;
    const std::vector<uint8_t> before = p.src;
    EXPECT_TRUE(vrx::LevelBackground(View(p), 300, 128, t.inverse));
    EXPECT_EQ(p.src, before) << "cell maxima above 250 are no background samples";
}

TEST(LevelBackground, At400DpiTheLastCellWidthIsUnchanged) {
    const Tables t;
    Page p(100, 90, 0, 3);
    SpreadPaper(p, 16);
    const std::vector<uint8_t> before = p.src;
    ASSERT_TRUE(vrx::LevelBackground(View(p), 400, 128, t.inverse));
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.srcRowBytes; ++x) {
            const size_t i = static_cast<size_t>(y) * p.srcRowBytes + x;
            const bool covered = x < p.width - 16 && y < p.height - 16;
            if (covered)
                EXPECT_NE(p.src[i], before[i]) << x << "," << y;
            else
                ASSERT_EQ(p.src[i], before[i]) << "outside the covered area at " << x << "," << y;
        }
}

TEST(LevelBackground, LastColumnsAndRowsUseTheLastCellsOfTheMap) {
    // 250 dpi: cells of 10 pixels.  208 = 20 cells + 8 columns, and 8 > 10/2,
    // so the last changed columns lie past the last cell centre; with one row
    // of cells the lower rows lie past its centre too.  All cells are flat,
    // so every changed pixel of one gray level must end at one value.
    const Tables t;
    Page p(208, 19);
    SpreadPaper(p, 10);
    ASSERT_TRUE(vrx::LevelBackground(View(p), 250, 128, t.identity));
    std::set<uint8_t> results;
    for (uint32_t y = 0; y < p.height - 10; ++y)
        for (uint32_t x = 0; x < p.width - 10; ++x)
            if ((x % 10 != 1 || y % 10 != 1)) results.insert(p.at(x, y));
    EXPECT_EQ(results.size(), 1u) << "pixels of level 190 were blended with weights from outside the map";
    EXPECT_NE(*results.begin(), 190);
}

TEST(LevelBackground, BlocksCoverTheWholePageAtTheCommonResolutions) {
    const Tables t;
    for (uint32_t resolution : {200u, 300u, 600u}) {
        const uint32_t cell = resolution / 25;
        Page p(cell * 7 + cell / 2 + 3, cell * 5 + 5);
        SpreadPaper(p, cell);
        ASSERT_TRUE(vrx::LevelBackground(View(p), resolution, 128, t.identity));
        std::set<uint8_t> results;
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x)
                if ((x % cell != 1 || y % cell != 1) || x / cell >= 7 || y / cell >= 5) results.insert(p.at(x, y));
        EXPECT_EQ(results.size(), 1u) << resolution << " dpi: flat cells give weight 255 everywhere";
        EXPECT_NE(*results.begin(), 190);
    }
}

// Paper whose cells have random contrasts of 0 to 90 (so the weights take
// every step from 127 to 255 and neighbouring corners differ) around random
// levels, with padding after each row.
Page PatchyPaper(uint32_t width, uint32_t height, uint32_t cell, uint32_t seed) {
    Page p(width, height, 0x5A, 5);
    std::mt19937 rng(seed);
    for (uint32_t cy = 0; cy * cell < height; ++cy)
        for (uint32_t cx = 0; cx * cell < width; ++cx) {
            const int base = 150 + static_cast<int>(rng() % 90);
            const int contrast = static_cast<int>(rng() % 91);
            for (uint32_t y = cy * cell; y < std::min(height, cy * cell + cell); ++y)
                for (uint32_t x = cx * cell; x < std::min(width, cx * cell + cell); ++x)
                    p.at(x, y) = static_cast<uint8_t>(std::max(0, base - static_cast<int>(rng() % (contrast + 1))));
        }
    return p;
}

// The levelled bytes, padding included, are the same at every processor
// level, on pages whose widths end short of, on and past a group of the
// vector loops, and whose edge blocks carry the blend beyond the outermost
// centres.
TEST(LevelBackground, EveryProcessorLevelLevelsAlike) {
    const Tables t;
    uint8_t scrambled[256];
    for (int i = 0; i < 256; ++i) scrambled[i] = static_cast<uint8_t>((i * 7 + 3) % 256);
    struct Case {
        uint32_t resolution, width, height;
    };
    for (const Case c : {Case{300, 12 * 9 + 5, 12 * 4 + 11}, Case{300, 16 * 20, 70}, Case{300, 16 * 20 + 15, 41},
                         Case{200, 8 * 13 + 3, 8 * 6 + 7}, Case{600, 24 * 6 + 23, 24 * 3 + 2}, Case{300, 24, 24}}) {
        SCOPED_TRACE(testing::Message() << c.resolution << " dpi, " << c.width << " x " << c.height);
        const Page page = PatchyPaper(c.width, c.height, c.resolution / 25, c.width * 31 + c.height);
        const uint8_t(*const tones[])[256] = {&t.identity, &scrambled};
        for (const auto* tone : tones) {
            SCOPED_TRACE(tone == &t.identity ? "identity tone table" : "scrambled tone table");
            std::vector<uint8_t> first;
            vrxtest::ForEveryCpuLevel([&](vrx::CpuLevel level) {
                Page p = page;
                ASSERT_TRUE(vrx::LevelBackground(View(p), c.resolution, 120, *tone));
                if (level == vrx::CpuLevel::kPortable) {
                    if (tone == &scrambled) {
                        EXPECT_NE(p.src, page.src) << "the page was levelled";
                    }
                    first = p.src;
                } else {
                    EXPECT_EQ(p.src, first);
                }
            });
        }
    }
}

TEST(BackgroundLevel, EmptyQuadrantGivesTheLowestLevel) {
    vrx::LevelHistogram h = {};
    EXPECT_EQ(vrx::QuadrantBackground(h, 128), 128) << "no top (hi = m - 1) must not wrap to white";
    EXPECT_EQ(vrx::QuadrantBackground(h, 0), 0);
}

TEST(BackgroundLevel, PeakGivesItsMode) {
    vrx::LevelHistogram h = {};
    h[198] = 50;
    h[200] = 400;
    h[202] = 60;
    EXPECT_EQ(vrx::QuadrantBackground(h, 128), 200);
}

TEST(BackgroundLevel, SpreadIsAtMost32AndZeroWithoutSamples) {
    vrx::LevelHistogram q[4] = {};
    EXPECT_EQ(vrx::BackgroundSpread(q, 100), 0);
    q[0][100] = 1000;
    q[1][160] = 1000;  // sigma 30: 3 sigma = 90, limited to 32
    EXPECT_EQ(vrx::BackgroundSpread(q, 100), 32);
    vrx::LevelHistogram r[4] = {};
    r[2][200] = 10;
    r[3][202] = 10;  // sigma 1: k = 3
    EXPECT_EQ(vrx::BackgroundSpread(r, 200), 3);
}

TEST(BackgroundLevel, LevellingTableWithoutWrapping) {
    uint8_t t[256];
    vrx::BuildLevellingTable(0, 32, 0, t);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i) << "D = 0 gives the identity";

    // B = 20 with spread 32: k is limited to 10, so D = 10, E = 30, g = 2.
    vrx::BuildLevellingTable(20, 32, 0, t);
    EXPECT_EQ(t[5], 5) << "below k";
    EXPECT_EQ(t[10], 10);
    EXPECT_EQ(t[15], 16) << "r = 0.5: 0.5 * 2 * 8 + 0.5 * 15 + 0.5";
    EXPECT_EQ(t[25], 6) << "max(10 - 7, 0) * 2";
    EXPECT_EQ(t[255], 0) << "D - k = B - 2k, no 8-bit wrap";

    // An ordinary background: B = 200, k = 8, m = 128; D = 192, g = 200 / 192.
    vrx::BuildLevellingTable(200, 8, 128, t);
    EXPECT_EQ(t[100], 104);
    EXPECT_EQ(t[192], 200) << "D maps to B";
    EXPECT_EQ(t[200], 196) << "max(192 - 4, 128) * g";
    EXPECT_EQ(t[255], 192) << "max(184, 128) * g";
}

}  // namespace
