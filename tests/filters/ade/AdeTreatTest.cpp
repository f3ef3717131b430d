// Local treatment of the classified page: smoothing, darkening, colour.
#include <gtest/gtest.h>

#include "AdeStageFixture.h"
#include "filters/ade/CVRX_ADE.h"

namespace {

using namespace vrx;
using vrxtest::DescOf;
using vrxtest::TestPage;

// Runs small synthetic pages through plane building, classification and treatment, then compares
// single pixels of the resulting luminance and colour difference planes with values worked out by
// hand. The helper keeps the three stages in that order on the one shared ade object. The planes
// are made anew from the page on each run, so a test can change a parameter and treat the same
// page again without earlier results adding up.
class AdeTreatment : public vrxtest::AdeStageTest {
protected:
    void ClassifyAndTreat(TestPage& src) {
        ASSERT_EQ(MakePlanes(src), kOk);
        ASSERT_EQ(AdeTestPeer::Classify(ade), kOk);
        ASSERT_EQ(AdeTestPeer::Treat(ade), kOk);
    }
    int Luma(const TestPage& page, uint32_t x, uint32_t y) { return AdeTestPeer::Luma(ade)[y * page.width + x]; }
};

TestPage LinePage(uint8_t background, uint8_t line) {
    TestPage page(9, 6, 8, background);
    for (uint32_t y = 0; y < page.height; ++y) page.Gray(4, y) = line;
    return page;
}

TEST_F(AdeTreatment, DetailNeighbourCountsAsCentrePlusOffset) {
    TestPage page = LinePage(200, 0);
    AdeTestPeer::Param(ade).neighbourOffset = 10;
    ClassifyAndTreat(page);
    for (uint32_t y = 0; y < page.height; ++y) {
        // Beside the line: three neighbours count as 210,
        // (12 * 820 + 80 * 810 + 656 * 200) >> 10 = 201.
        EXPECT_EQ(Luma(page, 3, y), 201) << "row " << y;
        EXPECT_EQ(Luma(page, 5, y), 201);
        // Column 1 has no detail neighbour. The weights 4 * 12 + 4 * 80 + 656 make 1024, so a flat
        // surround keeps its level.
        EXPECT_EQ(Luma(page, 1, y), 200);
    }
}

TEST_F(AdeTreatment, DarkeningAndSmoothingAreLimitedToTheLevelRange) {
    TestPage page = LinePage(200, 100);
    AdeTestPeer::Param(ade).darkening = 30;
    ClassifyAndTreat(page);
    EXPECT_EQ(Luma(page, 4, 2), 70);

    // 100 - 150 is -50, which a byte would hold as 206.
    AdeTestPeer::Param(ade).darkening = 150;
    ClassifyAndTreat(page);
    EXPECT_EQ(Luma(page, 4, 2), 0) << "not a wrapped value";

    // A negative value lightens: 100 + 200 passes the top of the range and stops at 255.
    AdeTestPeer::Param(ade).darkening = -200;
    ClassifyAndTreat(page);
    EXPECT_EQ(Luma(page, 4, 2), 255);

    // Darkening is still -200 here, but column 3 is not detail and takes only the smoothing, so
    // its 0 is not lifted.
    AdeTestPeer::Param(ade).neighbourOffset = -30000;  // the smoothing sum goes negative
    ClassifyAndTreat(page);
    EXPECT_EQ(Luma(page, 3, 2), 0);
    AdeTestPeer::Param(ade).neighbourOffset = 30000;
    ClassifyAndTreat(page);
    EXPECT_EQ(Luma(page, 3, 2), 255);
}

TEST_F(AdeTreatment, SmoothingLevelChoosesTheKernelAndReadsTheUntreatedPage) {
    // A lighter pixel that is not detail (its variance is below the
    // threshold) is smoothed into its flat surround.
    struct Case {
        int16_t level;
        int centre;
    };
    // The levels sit on both sides of each switch, 8 to 9 and 14 to 15; those far outside use the
    // nearest kernel.
    for (const Case c : {Case{-5, 112}, Case{8, 112}, Case{9, 108}, Case{14, 108}, Case{15, 105}, Case{300, 105}}) {
        TestPage page(5, 5, 8, 100);
        page.Gray(2, 2) = 120;
        AdeTestPeer::Param(ade).smoothingLevel = c.level;
        ClassifyAndTreat(page);
        EXPECT_EQ(Luma(page, 2, 2), c.centre) << "level " << c.level;
        if (c.level == 8) {
            // Below and right of the centre, which is treated first: the
            // original 120 is read, (12 * 400 + 80 * 420 + 656 * 100) >> 10.
            EXPECT_EQ(Luma(page, 2, 3), 101);
            // Reading the treated 112 instead would give (12 * 400 + 80 * 412 + 656 * 100) >> 10 =
            // 100.
            EXPECT_EQ(Luma(page, 3, 2), 101);
        }
    }
}

TEST_F(AdeTreatment, ColouredDetailKeepsLuminanceAndScalesItsDifferences) {
    TestPage page(9, 9, 24);
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 9; ++x) page.SetColour(x, y, 255, 255, 255);
    for (uint32_t y = 0; y < 9; ++y) page.SetColour(2, y, 200, 30, 30);  // luma 64, Cb -34, Cr 136
    ADEParamRecord& p = AdeTestPeer::Param(ade);
    p.cbFactor = 1.5;
    p.crFactor = 2.0;
    p.darkening = 50;
    ClassifyAndTreat(page);
    const size_t at = 4 * 9 + 2;
    // Darkening is 50, yet coloured detail keeps its 64; only the differences are scaled, here -34
    // * 1.5 = -51.
    EXPECT_EQ(AdeTestPeer::Luma(ade)[at], 64);
    EXPECT_EQ(AdeTestPeer::Cb(ade)[at], -51);
    EXPECT_EQ(AdeTestPeer::Cr(ade)[at], 204) << "272 limited to maxCr";

    // Rounding down would give -34, and scaling the earlier -51 again would give -50.
    p.cbFactor = 0.99;  // -33.66 truncates toward zero
    ClassifyAndTreat(page);
    EXPECT_EQ(AdeTestPeer::Cb(ade)[at], -33);
}

}  // namespace
