// The page threshold on hand-set page analyses: background outside the kept
// boxes (with and without the bit mask), a dark background, an empty
// working rectangle.
#include <gtest/gtest.h>

#include "AasStage.h"
#include "platform/AllocationFault.h"

namespace {

using namespace vrx;
using vrxtest::AasPages;
using vrxtest::AasStage;
using vrxtest::Box;

TEST(AasPageThreshold, WithoutKeptRegionsEveryFlatPixelIsBackground) {
    AasPages pages(40, 30, 200);
    AasStage s(pages);
    s.FillGray(0, 0, 9, 0, 20);  // 10 dark flat pixels of 1200: the dark point
    ASSERT_EQ(s.aas.EstimatePageThreshold(), kOk);
    EXPECT_EQ(s.aas.darkPoint, 20);
    EXPECT_EQ(s.aas.pageThreshold, 170) << "mode 200 - offset 20 - spread 10";
    EXPECT_EQ(s.aas.nextGroupLabel, 0u);
}

TEST(AasPageThreshold, KeptBoxesLeaveTheBackgroundTheSameWithOrWithoutTheMask) {
    // Two overlapping boxes cover 500 dark flat pixels of 600; the 100
    // outside them are the background.
    for (const uint32_t failing : {0u, 1u}) {
        AasPages pages(30, 20, 200);
        AasStage s(pages);
        s.FillGray(0, 0, 19, 14, 60);
        s.FillGray(10, 5, 29, 19, 60);
        s.Keep({Box(0, 0, 19, 14, 1), Box(10, 5, 29, 19, 1)});
        platform::FailNthAllocation(failing);
        const Result r = s.aas.EstimatePageThreshold();
        platform::FailNthAllocation(0);
        ASSERT_EQ(r, kOk);
        EXPECT_EQ(s.aas.darkPoint, 60) << "every pixel of the rectangle counts for the dark point";
        EXPECT_EQ(s.aas.pageThreshold, 170) << (failing ? "without" : "with") << " the mask";
        EXPECT_EQ(s.aas.nextGroupLabel, 2u);
    }
}

TEST(AasPageThreshold, DarkBackgroundWithBrighterDetailSkipsTheGroups) {
    struct Case {
        uint8_t detailGray;
        uint8_t threshold;
        uint32_t groupsAfter;
    };
    // Background 80 is below the limit 128.  Light detail at 200: (1400 +
    // 80) / 8; at 50 the candidate 80 - 20 - 10 stays and so do the groups.
    for (const Case c : {Case{200, 185, 0}, Case{50, 50, 2}}) {
        AasPages pages(30, 20, 80);
        AasStage s(pages);
        s.FillClass(0, 0, 9, 9, 1);
        s.FillGray(0, 0, 9, 9, c.detailGray);
        s.Keep({Box(0, 0, 9, 9, 1)});
        ASSERT_EQ(s.aas.EstimatePageThreshold(), kOk);
        EXPECT_EQ(s.aas.pageThreshold, c.threshold);
        EXPECT_EQ(s.aas.nextGroupLabel, c.groupsAfter);
    }
}

TEST(AasPageThreshold, UnknownClassCodeFailsOnlyTheDarkBackgroundBranch) {
    AasPages pages(10, 10, 80);
    AasStage dark(pages, vrxtest::ValidAasRecord(), 12);
    EXPECT_EQ(dark.aas.EstimatePageThreshold(), kInternal);
    AASParamRecord light = vrxtest::ValidAasRecord();
    light.backgroundMeanLimit = 0;
    AasStage plain(pages, light, 12);
    EXPECT_EQ(plain.aas.EstimatePageThreshold(), kOk);
}

TEST(AasPageThreshold, EmptyWorkingRectangleGivesZeroes) {
    AasPages pages(20, 20, 200);
    AasStage s(pages);
    s.aas.scanRect = ScanRect{12, 12, 7, 7};
    ASSERT_EQ(s.aas.EstimatePageThreshold(), kOk);
    EXPECT_EQ(s.aas.darkPoint, 0);
    EXPECT_EQ(s.aas.pageThreshold, 0);
}

}  // namespace
