// Group classification on hand-set kept regions: core boxes, the swept and
// the walked measurements, batches and the fallbacks.
#include <gtest/gtest.h>

#include "AasStage.h"
#include "filters/aas/CoreOwnerRows.h"
#include "filters/aas/GroupDecision.h"
#include "platform/AllocationFault.h"

namespace {

using namespace vrx;
using vrxtest::AasPages;
using vrxtest::AasStage;
using vrxtest::Box;

// Sets up small pages whose class codes, kept regions and page threshold are written by hand, then
// runs the group stage on them, whole through ClassifyGroups or in parts through MakeCoreBoxes,
// MeasureByBoxes and the row sweep. AasStage refers to the caller's pages, so grays written after
// its construction still reach the stage. Keep must come before any measurement, since it supplies
// the boxes and sets the label bound to the highest label plus one. With corePercent 100 a core
// equals its region, which lets the expected pixel counts be read straight off the boxes.
AASParamRecord WholeCores() {
    AASParamRecord r = vrxtest::ValidAasRecord();
    r.corePercent = 100;
    return r;
}

// A label cut to one byte would turn 256 into 0. Each region is a single pixel at the column of
// its label, so a mix-up between labels shows in the threshold.
TEST(AasGroups, TheLastOf256LabelsIsMeasuredApart) {
    // 256 one-pixel regions, labels 1 .. 256: one more than a byte holds.
    AasPages pages(300, 2, 200);
    AasStage s(pages, WholeCores());
    std::vector<RegionRecord> kept;
    for (uint32_t g = 1; g <= 256; ++g) kept.push_back(Box(g, 0, g, 0, g));
    s.Keep(kept);
    // Only label 256 sees this dark pixel. Label 255 keeps gray 200 and so gets (100 + 200) / 2 =
    // 150.
    pages.Gray(256, 0) = 10;
    s.aas.pageThreshold = 100;
    ASSERT_EQ(s.aas.ClassifyGroups(), kOk);
    EXPECT_EQ(s.aas.groupThreshold[256], 55) << "(100 + 10) / 2 from its one pixel";
    EXPECT_EQ(s.aas.groupThreshold[255], 150);
    EXPECT_FALSE(s.aas.groupTallies) << "the measurements live only during the stage";
    EXPECT_FALSE(s.aas.sweepRows);
}

TEST(AasGroups, CoreBoxesKeepTheMiddleOfEachSide) {
    AasPages pages(40, 30);
    struct Case {
        int16_t corePercent;
        RegionRecord expected;
        bool empty;
    };
    // The inset is cut to whole pixels: at 80 % a tenth goes from each side, so 15 rows give 1.5,
    // taken as 1, and rows 6..20 become 7..19.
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
        // MakeCoreBoxes runs here without ClassifyGroups, so the share taken from each side has to
        // be set by hand: 80 gives 20 / 200 = 0.1, and 0 gives 0.5.
        s.aas.coreShrink = (100.0 - c.corePercent) / 200.0;
        ASSERT_TRUE(s.aas.MakeCoreBoxes());
        const RegionRecord core = s.aas.coreBoxes[0];
        // An empty core is recognised by left > right alone; its other coordinates are not
        // compared with the case.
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
    // The share per side becomes (100 - 150) / 200 = -0.25, and ten pixels times that is -2.5, cut
    // to -2. The box grows by two on each side, to 28..41 by 8..21, and the right edge is then
    // held at column 39.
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

TEST(AasGroups, OverlapOfTwoGroupsCountsForTheLaterSweptAndForBothWalked) {
    // Group 1 over 0..19, group 2 over 10..29 and 25..34 (rows 5..14): the
    // sweep gives 10..19 to group 2; the walk counts it for both.
    AasPages pages(40, 20, 200);
    AasStage s(pages, WholeCores());
    // The boxes cover 200, 200 and 100 pixels. Groups 1 and 2 share columns 10..19 of rows 0..9,
    // 100 pixels; the two boxes of group 2 share columns 25..29 of rows 5..9, 25 pixels.
    s.Keep({Box(0, 0, 19, 9, 1), Box(10, 0, 29, 9, 2), Box(25, 5, 34, 14, 2)});
    s.aas.coreShrink = 0.0;
    ASSERT_TRUE(s.aas.MakeCoreBoxes());
    uint32_t swept[3] = {};
    // The sweep works in rows lent by the caller, sized from the page width and the number of
    // boxes, so this vector has to outlive it.
    std::vector<uint32_t> scratch(CoreOwnerRows::ScratchEntries(40, 3));
    CoreOwnerRows sweep(scratch.data(), 40, s.aas.coreBoxes.get(), 3);
    // Both ends of a run belong to it, hence the + 1. Summing run lengths per label gives the
    // pixels the sweep assigns to each group.
    ASSERT_TRUE(sweep.ForEachRun(1, 3, [&](uint32_t, uint32_t left, uint32_t right, uint32_t g) {
        swept[g] += right - left + 1;
        return true;
    }));
    EXPECT_EQ(swept[1], 100u);
    EXPECT_EQ(swept[2], 200u + 100u - 25u) << "a group's own overlap counts once";
    GroupMeasure one, two;
    // The walk measures one group at a time from that group's own boxes, so group 1 keeps the 100
    // shared pixels that the sweep gave away. Within group 2 the doubly covered pixels still count
    // once.
    ASSERT_EQ(s.aas.MeasureByBoxes(1, one), kOk);
    ASSERT_EQ(s.aas.MeasureByBoxes(2, two), kOk);
    EXPECT_EQ(one.pixels, 200u);
    EXPECT_EQ(two.pixels, 275u);
}

TEST(AasGroups, ClearedPixelsAreNoPartOfAGroupAndUnknownCodesFail) {
    AasPages pages(20, 10, 200);
    AasStage s(pages, WholeCores());
    s.Keep({Box(0, 0, 9, 9, 1)});
    // Class 0 on five of the box's ten columns leaves 5 x 10 = 50 pixels to measure.
    s.FillClass(0, 0, 4, 9, 0);
    ASSERT_EQ(s.aas.ClassifyGroups(), kOk);
    GroupMeasure m;
    s.aas.coreShrink = 0.0;
    ASSERT_EQ(s.aas.MeasureByBoxes(1, m), kOk);
    EXPECT_EQ(m.pixels, 50u);
    // The pixel lies in the half that still counts. Inside the cleared columns or outside the box
    // it would not show that an unknown code among measured pixels fails the stage.
    s.aas.SetClassAt(7, 7, 12);
    EXPECT_EQ(s.aas.ClassifyGroups(), kInternal);
}

TEST(AasGroups, FallbacksGiveTheSameTablesOnSeparateGroups) {
    // Text-like, photo-like and narrow groups side by side.
    AasPages pages(90, 40, 230);
    // Runs the stage with the given allocation failing and returns threshold and mode of labels
    // 0..3 in turn. Every call writes the same grays and codes again, so the runs differ only in
    // the failure. The groups must not overlap each other, because the sweep and the walk count
    // shared pixels differently.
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
        // The second box of group 2 lies wholly inside its first, so each way of measuring has to
        // count those pixels once to reach the same tables.
        s.Keep({Box(0, 0, 29, 39, 1), Box(30, 0, 59, 39, 2), Box(30, 10, 45, 30, 2), Box(60, 0, 89, 39, 3)});
        s.aas.pageThreshold = 150;
        // Armed only after the stage object and its regions are allocated, so the count begins
        // with the allocations of ClassifyGroups. The 0 afterwards switches the fault off again.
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
    // Each label takes two entries, threshold then mode, so index 2 * 1 + 1 = 3 is the mode of
    // group 1, the text-like one.
    EXPECT_EQ(expected[2 * 1 + 1], kTreatThreshold);
    EXPECT_EQ(tables(3), expected) << "without the core boxes";
    EXPECT_EQ(tables(4), expected) << "without the measurements";
    EXPECT_EQ(tables(5), expected) << "without the sweep's rows";
}

TEST(AasGroups, BatchesOfAnySizeGiveTheSameTables) {
    // Five overlapping groups over mixed classes and levels.
    AasPages pages(80, 50, 220);
    // Classifies the same page with at most the given number of groups measured together. Columns
    // 20..39 of rows 10..29 lie in boxes of groups 1 and 2 both, so a batch holding only group 1
    // must still respect the other groups' boxes, or its counts would change with the batch size.
    auto tables = [&](uint32_t batch, Result expected) {
        AasStage s(pages);
        for (uint32_t y = 0; y < 50; ++y)
            for (uint32_t x = 0; x < 80; ++x) {
                pages.Gray(x, y) = static_cast<uint8_t>((x * 29 + y * 13) % 256);
                s.aas.SetClassAt(x, y, static_cast<uint8_t>(1 + (x * 3 + y) % 11));
            }
        s.Keep({Box(0, 0, 39, 29, 1), Box(20, 10, 59, 39, 2), Box(50, 0, 79, 20, 3), Box(5, 25, 70, 49, 4),
                Box(30, 5, 45, 45, 5), Box(0, 40, 10, 49, 2)});
        s.aas.pageThreshold = 140;
        EXPECT_EQ(s.aas.ClassifyGroups(batch), expected) << batch;
        std::vector<uint8_t> out;
        for (uint32_t g = 1; g < 6 && expected == kOk; ++g) {
            out.push_back(s.aas.groupThreshold[g]);
            out.push_back(s.aas.groupMode[g]);
        }
        return out;
    };
    const std::vector<uint8_t> whole = tables(5, kOk);
    // A batch of 1 splits the groups completely, 2 and 3 leave an uneven last batch, and 64
    // exceeds the number of groups.
    for (const uint32_t batch : {1u, 2u, 3u, 64u}) EXPECT_EQ(tables(batch, kOk), whole) << batch;
    EXPECT_EQ(AasStage(pages).aas.MeasureBatch(6), 6u) << "a small page still takes every group at once";

    // An unknown code owned by the last group fails its batch.
    pages.Gray(40, 47) = 0;
    auto failing = [&](uint32_t batch) {
        AasStage s(pages);
        s.Keep({Box(0, 0, 39, 29, 1), Box(5, 25, 70, 49, 2)});
        // At corePercent 80 the second box, 66 x 25, loses 6 columns and 2 rows per side, leaving
        // the core 11..64 by 27..47. The pixel is on its last row and outside box 1, so with a
        // batch of 1 the error must still come through after group 1 was measured without one.
        s.aas.SetClassAt(40, 47, 12);
        return s.aas.ClassifyGroups(batch);
    };
    for (const uint32_t batch : {1u, 2u}) EXPECT_EQ(failing(batch), kInternal) << batch;
}

TEST(AasGroups, GroupTablesThatCannotBeHadFailTheStage) {
    // The first two allocations of ClassifyGroups have no fallback, unlike the third to fifth.
    // Keep runs before the fault is armed, so its own allocation is not counted.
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
