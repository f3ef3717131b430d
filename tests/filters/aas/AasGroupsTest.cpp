// Group classification on hand-set kept regions: label widths, core boxes,
// the two measurements and their fallbacks.
#include <gtest/gtest.h>

#include "AasStage.h"
#include "filters/aas/GroupDecision.h"
#include "platform/AllocationFault.h"

namespace {

using namespace vrx;
using vrxtest::AasPages;
using vrxtest::AasStage;
using vrxtest::Box;

AASParamRecord WholeCores() {
    AASParamRecord r = vrxtest::ValidAasRecord();
    r.corePercent = 100;
    return r;
}

TEST(AasGroups, LabelImageIsTheNarrowestThatHoldsEveryLabel) {
    AasPages pages(4, 3);
    struct Case {
        uint32_t groups;
        int bits;
    };
    for (const Case c : {Case{2, 8}, Case{256, 8}, Case{257, 16}, Case{65536, 16}, Case{65537, 32}}) {
        AasStage s(pages);
        ASSERT_TRUE(s.aas.AllocateLabels(c.groups));
        const int bits = s.aas.labels8 ? 8 : s.aas.labels16 ? 16 : s.aas.labels32 ? 32 : 0;
        EXPECT_EQ(bits, c.bits) << c.groups << " groups";
    }
}

TEST(AasGroups, TheLastOf256LabelsIsMeasuredApart) {
    // 256 one-pixel regions, labels 1 .. 256: 257 groups need 16-bit labels.
    AasPages pages(300, 2, 200);
    AasStage s(pages, WholeCores());
    std::vector<RegionRecord> kept;
    for (uint32_t g = 1; g <= 256; ++g) kept.push_back(Box(g, 0, g, 0, g));
    s.Keep(kept);
    pages.Gray(256, 0) = 10;
    s.aas.pageThreshold = 100;
    ASSERT_EQ(s.aas.ClassifyGroups(), kOk);
    EXPECT_EQ(s.aas.groupThreshold[256], 55) << "(100 + 10) / 2 from its one pixel";
    EXPECT_EQ(s.aas.groupThreshold[255], 150);
    EXPECT_FALSE(s.aas.labels16) << "the label image lives only during the stage";
}

TEST(AasGroups, CoreBoxesKeepTheMiddleOfEachSide) {
    AasPages pages(40, 30);
    struct Case {
        int16_t corePercent;
        RegionRecord expected;
        bool empty;
    };
    const Case cases[] = {
        {80, Box(12, 7, 27, 19), false},   // 20 x 15: dx = 2, dy = 1
        {100, Box(10, 6, 29, 20), false},
        {0, Box(0, 0, 0, 0), true},        // dx = 10 leaves left 20 > right 19
    };
    for (const Case& c : cases) {
        AASParamRecord r = vrxtest::ValidAasRecord();
        r.corePercent = c.corePercent;
        AasStage s(pages, r);
        s.Keep({Box(10, 6, 29, 20, 1)});
        s.aas.coreShrink = (100.0 - c.corePercent) / 200.0;
        ASSERT_TRUE(s.aas.MakeCoreBoxes());
        const RegionRecord core = s.aas.coreBoxes[0];
        if (c.empty) {
            EXPECT_GT(core.left, core.right) << c.corePercent;
            continue;
        }
        EXPECT_EQ(core.left, c.expected.left) << c.corePercent;
        EXPECT_EQ(core.top, c.expected.top) << c.corePercent;
        EXPECT_EQ(core.right, c.expected.right) << c.corePercent;
        EXPECT_EQ(core.bottom, c.expected.bottom) << c.corePercent;
        EXPECT_EQ(core.group, 1u);
    }
}

TEST(AasGroups, CoreBoxesStayOnThePageWhateverTheShare) {
    // A share above 100 % (which set-up refuses) would grow the core of a
    // region at the page's right edge past it.
    AasPages pages(40, 30, 200);
    AASParamRecord r = WholeCores();
    r.corePercent = 150;
    AasStage s(pages, r);
    s.Keep({Box(30, 10, 39, 19, 1)});
    ASSERT_EQ(s.aas.ClassifyGroups(), kOk);
    const RegionRecord core = s.aas.coreBoxes[0];
    EXPECT_EQ(core.left, 28u) << "dx = -2";
    EXPECT_EQ(core.right, 39u);
    EXPECT_EQ(core.top, 8u);
    EXPECT_EQ(core.bottom, 21u);
}

TEST(AasGroups, OverlapOfTwoGroupsCountsForTheLaterWithLabelsAndForBothWithout) {
    AasPages pages(40, 20, 200);
    AasStage s(pages, WholeCores());
    s.Keep({Box(0, 0, 19, 9, 1), Box(10, 0, 29, 9, 2), Box(25, 5, 34, 14, 2)});
    s.aas.coreShrink = 0.0;
    ASSERT_TRUE(s.aas.AllocateLabels(3));
    ASSERT_TRUE(s.aas.MakeCoreBoxes());
    s.aas.PaintLabels();
    struct Counts {
        uint32_t first, second;
    };
    auto measure = [&](CVRX_AAS::GroupStatsOp op) {
        GroupMeasure one, two;
        EXPECT_EQ((s.aas.*op)(1, one), kOk);
        EXPECT_EQ((s.aas.*op)(2, two), kOk);
        return Counts{one.pixels, two.pixels};
    };
    const Counts labelled = measure(&CVRX_AAS::MeasureByLabels);
    EXPECT_EQ(labelled.first, 100u);
    EXPECT_EQ(labelled.second, 200u + 100u - 25u) << "a group's own overlap counts once";
    const Counts boxed = measure(&CVRX_AAS::MeasureByBoxes);
    EXPECT_EQ(boxed.first, 200u);
    EXPECT_EQ(boxed.second, 275u);
}

TEST(AasGroups, ClearedPixelsAreNoPartOfAGroupAndUnknownCodesFail) {
    AasPages pages(20, 10, 200);
    AasStage s(pages, WholeCores());
    s.Keep({Box(0, 0, 9, 9, 1)});
    s.FillClass(0, 0, 4, 9, 0);
    ASSERT_EQ(s.aas.ClassifyGroups(), kOk);
    GroupMeasure m;
    s.aas.coreShrink = 0.0;
    ASSERT_EQ(s.aas.MeasureByBoxes(1, m), kOk);
    EXPECT_EQ(m.pixels, 50u);
    s.aas.SetClassAt(7, 7, 12);
    EXPECT_EQ(s.aas.ClassifyGroups(), kInternal);
}

TEST(AasGroups, FallbacksGiveTheSameTablesOnSeparateGroups) {
    // Text-like, photo-like and narrow groups side by side.
    AasPages pages(90, 40, 230);
    auto tables = [&](uint32_t failing) {
        AasStage s(pages);
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 90; ++x) {
                if (x < 30 && (x % 5 == 0 || y % 7 == 0)) {
                    pages.Gray(x, y) = 30;
                    s.aas.SetClassAt(x, y, 7);
                } else if (x >= 30 && x < 60) {
                    pages.Gray(x, y) = static_cast<uint8_t>((x * 37 + y * 11) % 256);
                    s.aas.SetClassAt(x, y, static_cast<uint8_t>(1 + (x + y) % 11));
                } else if (x >= 60) {
                    pages.Gray(x, y) = static_cast<uint8_t>(120 + (x + y) % 3);
                }
            }
        s.Keep({Box(0, 0, 29, 39, 1), Box(30, 0, 59, 39, 2), Box(30, 10, 45, 30, 2), Box(60, 0, 89, 39, 3)});
        s.aas.pageThreshold = 150;
        platform::FailNthAllocation(failing);
        const Result r = s.aas.ClassifyGroups();
        platform::FailNthAllocation(0);
        EXPECT_EQ(r, kOk) << failing;
        std::vector<uint8_t> out;
        for (uint32_t g = 0; g < 4; ++g) {
            out.push_back(s.aas.groupThreshold[g]);
            out.push_back(s.aas.groupMode[g]);
        }
        return out;
    };
    const std::vector<uint8_t> expected = tables(0);
    EXPECT_EQ(expected[2 * 1 + 1], kTreatThreshold);
    EXPECT_EQ(tables(3), expected) << "without the label image";
    EXPECT_EQ(tables(4), expected) << "without the core boxes";
}

TEST(AasGroups, GroupTablesThatCannotBeHadFailTheStage) {
    for (const uint32_t failing : {1u, 2u}) {
        AasPages pages(10, 10);
        AasStage s(pages);
        s.Keep({Box(0, 0, 9, 9, 1)});
        platform::FailNthAllocation(failing);
        EXPECT_EQ(s.aas.ClassifyGroups(), kOutOfMemory);
        platform::FailNthAllocation(0);
    }
}

}  // namespace
