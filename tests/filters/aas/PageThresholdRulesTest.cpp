// Dark point and threshold candidate from the working rectangle's histograms.
#include <gtest/gtest.h>

#include "filters/aas/PageThresholdRules.h"

namespace {

using namespace vrx;

TEST(PageThresholdRules, DarkPointIsWhereTheDarkestHalfPercentEnds) {
    LevelCounts h = {};
    h[10] = 4;
    h[30] = 1;
    h[200] = 995;
    EXPECT_EQ(DarkPointOf(h, 1000), 30) << "target 5";
    // Level 10 now holds 5 pixels, and half a percent of 1001 still counts as 5, so the count ends
    // at the first level.
    h[10] = 5;
    EXPECT_EQ(DarkPointOf(h, 1001), 10);
    const LevelCounts empty = {};
    EXPECT_EQ(DarkPointOf(empty, 0), 0) << "an empty rectangle";
}

TEST(PageThresholdRules, CandidateLiesBelowTheBackgroundByOffsetAndSpread) {
    LevelCounts flat240 = {};
    flat240[240] = 1000;
    // The offset and the least spread both come off the background level: 240 - 20 - 10.
    EXPECT_EQ(BackgroundCandidate(flat240, 20), 210) << "spread 0 counts as 10";

    LevelCounts wide = {};
    wide[200] = 900;
    wide[240] = 100;  // the 99.5 % level is 240: spread 40 counts as 25
    EXPECT_EQ(BackgroundCandidate(wide, 20), 155);

    LevelCounts narrow = {};
    // The 980 pixels at 200 fall short of the 995 that make 99.5 %, so the level moves on to 216,
    // and 200 - 20 - 16 = 164.
    narrow[200] = 980;
    narrow[216] = 20;  // 99.5 % level 216: spread 16
    EXPECT_EQ(BackgroundCandidate(narrow, 20), 164);

    const LevelCounts empty = {};
    EXPECT_EQ(BackgroundCandidate(empty, 20), 0) << "0 - 20 - 10 limited to 0";
    EXPECT_EQ(BackgroundCandidate(flat240, 65535), 231) << "the offset wraps as a 16-bit value: 240 + 1 - 10";
}

TEST(PageThresholdRules, DarkBackgroundWeighsTheLightPixels) {
    // The second level weighs seven parts against one of the first: 7 * 200 = 1400.
    EXPECT_EQ(DarkBackgroundThreshold(80, 200), 185) << "(1400 + 80) / 8";
    EXPECT_EQ(DarkBackgroundThreshold(0, 0), 0);
}

}  // namespace
