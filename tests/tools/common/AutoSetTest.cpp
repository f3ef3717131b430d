// The page statistics behind the automatic choice, on pages whose paper,
// ink and shading are known, and the sensitivity that follows from them.
#include "AutoSet.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kDpi = 300;
constexpr uint32_t kCell = kDpi / 25;

// Paper of `paper` (plus a left-to-right fall of `shade` levels and +-2 of
// deterministic noise), with vertical strokes of level `ink`, 3 pixels wide,
// every 12 pixels on every other band of 24 rows.  Rows padded to `rowBytes`.
struct Page {
    uint32_t width = 600, height = 480, rowBytes = 608;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(608) * 480, 0xEE);

    Page(int paper, int ink, int shade = 0) {
        uint32_t state = 12345;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                state = state * 1103515245u + 12345u;
                const int noise = static_cast<int>((state >> 16) % 5) - 2;
                const int level = paper - shade * static_cast<int>(x) / static_cast<int>(width) + noise;
                const bool stroke = (y / 24) % 2 == 0 && x % 12 < 3;
                pixels[size_t(y) * rowBytes + x] = static_cast<uint8_t>(stroke ? ink : level);
            }
    }
    vrxtools::PageStatistics Measure() const {
        return vrxtools::MeasurePage(pixels.data(), width, height, rowBytes, kDpi);
    }
};

TEST(AutoSetStatistics, PaperInkAndContrastOfAPlainPage) {
    const vrxtools::PageStatistics s = Page(220, 60).Measure();
    EXPECT_NEAR(s.paperLevel, 221, 1);
    EXPECT_EQ(s.inkLevel, 60);
    EXPECT_NEAR(s.strokeContrast, 161, 1);
    EXPECT_LE(s.paperSpread, 2);
    EXPECT_LE(s.noise, 4);
    // Strokes cover an eighth of the page (3 of 12 columns on half of the rows).
    EXPECT_NEAR(s.darkShare, 0.125, 0.01);
    EXPECT_EQ(s.strokeWidth, 3);
    EXPECT_EQ(s.dpi, kDpi);
}

TEST(AutoSetStatistics, ShadingWidensThePaperSpreadNotTheContrastOfStrokes) {
    const vrxtools::PageStatistics flat = Page(220, 60).Measure();
    const vrxtools::PageStatistics shaded = Page(220, 60, 80).Measure();
    EXPECT_GE(shaded.paperSpread, 55);
    EXPECT_LT(shaded.paperLevel, flat.paperLevel);
    EXPECT_EQ(shaded.inkLevel, 60);
}

TEST(AutoSetStatistics, PageSmallerThanACellHasNoStatistics) {
    const std::vector<uint8_t> tiny(kCell * (kCell - 1), 40);
    const vrxtools::PageStatistics s = vrxtools::MeasurePage(tiny.data(), kCell, kCell - 1, kCell, kDpi);
    EXPECT_EQ(s.strokeContrast, 0);
    EXPECT_EQ(vrxtools::MeasurePage(nullptr, 100, 100, 100, kDpi).paperLevel, 0);
}

TEST(AutoSetChoice, SetAndSensitivityFollowContrastAndPaper) {
    struct Case {
        double contrast, noise;
        uint32_t set;
        int32_t down;  // 100 minus the sensitivity, which follows (contrast / reference)^2.5
    };
    const Case cases[] = {
        {160, 12, 1, 0},     // set 1's reference contrast
        {240, 12, 1, -176},  // 1.5 times: 276 %
        {300, 12, 1, -200},  // held at the highest sensitivity, 300 %
        {119, 12, 2, -76},   // faint on clean paper: set 2, reference 95
        {95, 12, 2, 0},
        {40, 12, 2, 80},     // held at the lowest sensitivity, 20 %
        {100, 40, 3, 69},    // rough paper: set 3 whatever the contrast, reference 160
        {0, 40, 1, 0},       // nothing measured: set 1 as it stands
    };
    for (const Case& c : cases) {
        vrxtools::PageStatistics s;
        s.strokeContrast = c.contrast;
        s.noise = c.noise;
        const vrxtools::BinChoice choice = vrxtools::ChooseBinSet(s);
        EXPECT_EQ(choice.parameterSet, c.set) << "contrast " << c.contrast << ", noise " << c.noise;
        EXPECT_EQ(choice.edgeSensitivityDown, c.down) << "contrast " << c.contrast << ", noise " << c.noise;
    }
}

TEST(AutoSetChoice, SpeckAreaGrowsWithTheStrokeWidth) {
    struct Case {
        double strokeWidth;
        uint32_t dpi;
        int32_t noiseLevel;
    };
    const Case cases[] = {
        {3, 300, 1},    // fine print: half its stroke square (4.5) is below the sets' own 6 pixels
        {4, 300, 2},    // 8 pixels: 2 more, in steps of 2.5
        {10, 300, 19},  // heavy strokes: 50 pixels, 44 more
        {10, 600, 4},   // the same strokes at 600 dpi: 50 pixels, 26 more in steps of 10
        {40, 300, 41},  // held at the highest level
        {10, 0, 1},     // no resolution: the sets' own area
    };
    for (const Case& c : cases) {
        vrxtools::PageStatistics s;
        s.strokeContrast = 160;
        s.strokeWidth = c.strokeWidth;
        s.dpi = c.dpi;
        EXPECT_EQ(vrxtools::ChooseBinSet(s).noiseLevel, c.noiseLevel) << "width " << c.strokeWidth << " at " << c.dpi;
    }
}

TEST(AutoSetChoice, OverrideCarriesTheSensitivityAndTheNoiseLevel) {
    vrxtools::BinChoice c;
    c.parameterSet = 2;
    c.edgeSensitivityDown = -40;
    c.noiseLevel = 5;
    const VRXBinOverride o = vrxtools::BinOverrideFor(c);
    EXPECT_EQ(o.length, 20u);
    EXPECT_EQ(o.edgeSensitivityDown, -40);
    EXPECT_EQ(o.thresholdBGDown, 0);
    EXPECT_EQ(o.noiseLevel, 5);
    EXPECT_EQ(o.levelBackground, 1u);
}

}  // namespace
