// Region search on hand-drawn class maps: seeds, outlines, boxes, the shape
// verdicts, kept copies, groups and failed buffers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BasePage.h"
#include "filters/base/ContourTrace.h"
#include "platform/AllocationFault.h"

namespace vrx {
namespace {

using vrxtest::Draw;
using vrxtest::Drawing;
using vrxtest::PutDrawing;

struct Box {
    uint32_t left, top, right, bottom;
};

void ExpectBox(const RegionRecord& r, Box b) {
    EXPECT_EQ(r.left, b.left);
    EXPECT_EQ(r.top, b.top);
    EXPECT_EQ(r.right, b.right);
    EXPECT_EQ(r.bottom, b.bottom);
}

// Region parameters: every box counts, grid spacing `skip` + 1.
void Prepare(CVRX_Base& base, const Drawing& d, uint16_t skip = 0) {
    base.baseParams.regionSkip = skip;
    base.baseParams.minRegionArea = 0;
    base.baseParams.darkLimit = 60;
    base.baseParams.lightLimit = 180;
    PutDrawing(base, d);
}

void Prepare(CVRX_Base& base, const Drawing&& d, uint16_t skip = 0) = delete;

// The scan alone, as FindRegions sets it up, so that discarded records can
// be read before they are compacted away.
Result Scan(CVRX_Base& base) {
    base.inRegion = IsDetailedPoint;
    base.stepOps = TraceStep;
    base.step = uint32_t{base.baseParams.regionSkip} + 1;
    return base.ScanForRegions();
}

// A diagonal band: row y holds inks[i] at x = y + i.
Drawing Band(const std::string& inks, uint32_t rows, char paper) {
    std::vector<std::string> lines;
    for (uint32_t y = 0; y < rows; ++y) {
        std::string line(rows + inks.size() - 1, paper);
        line.replace(y, inks.size(), inks);
        lines.push_back(line);
    }
    return Draw(lines);
}

TEST(FindRegions, PageWithoutDetailHasNoRecord) {
    CVRX_Base base;
    const Drawing d = Draw({"......", "..o...", "......"});
    Prepare(base, d);
    ASSERT_EQ(base.FindRegions(), kOk);
    EXPECT_EQ(base.regionCount(), 0u);
    EXPECT_EQ(base.keptCount, 0u);
    EXPECT_EQ(base.nextGroupLabel, 0u);
    EXPECT_FALSE(base.keptRegions);
    EXPECT_FALSE(base.colTop);  // extents released
}

TEST(FindRegions, LoneSeedStartsNothingAndTheRowGoesOn) {
    // (2,1) has no detailed east, south-east, south or south-west neighbour.
    CVRX_Base base;
    const Drawing d = Draw({"......", "..#.##", "......"});
    Prepare(base, d);
    ASSERT_EQ(Scan(base), kOk);
    ASSERT_EQ(base.regionCount(), 1u);
    ExpectBox(base.regions[0], {4, 1, 5, 1});
}

TEST(FindRegions, TwoPointOutlineSpansOneGridStep) {
    // Grid spacing 2: the seed, its east neighbour, and back.  The first
    // move's point is recorded in the extents, so column 2 and the row's
    // right end hold detail: the region is dense, not a hollow edge.
    CVRX_Base base;
    const Drawing d = Draw({"#.#..", ".....", "....."});
    Prepare(base, d, 1);
    ASSERT_EQ(Scan(base), kOk);
    ASSERT_EQ(base.regionCount(), 1u);
    ExpectBox(base.regions[0], {0, 0, 2, 0});
    EXPECT_EQ(base.regions[0].kind, kKindArea);
    EXPECT_EQ(base.regions[0].discard, 0);
}

TEST(FindRegions, SmallRegionIsDiscardedButSkipsLaterSeeds) {
    CVRX_Base base;
    const Drawing d = Draw({"###...", "###...", "###..#", ".....#"});
    Prepare(base, d);
    base.baseParams.minRegionArea = 10;
    ASSERT_EQ(Scan(base), kOk);
    // The block's rows 1 and 2 start no outline of their own.
    ASSERT_EQ(base.regionCount(), 2u);
    ExpectBox(base.regions[0], {0, 0, 2, 2});
    EXPECT_EQ(base.regions[0].kind, kKindSmall);
    EXPECT_EQ(base.regions[0].discard, 1);
    ExpectBox(base.regions[1], {5, 2, 5, 3});
    EXPECT_EQ(base.regions[1].kind, kKindSmall);
    EXPECT_EQ(base.keptCount, 0u);
    ASSERT_EQ(base.CompactRegions(), kOk);
    EXPECT_EQ(base.regionCount(), 0u) << "no kept region: the list is released";
    EXPECT_FALSE(base.keptRegions);
}

TEST(FindRegions, ShapeVerdicts) {
    struct Case {
        const char* what;
        Drawing drawing;
        uint32_t kind;
        bool kept;
    };
    const Case cases[] = {
        {"dark-light step", Band("#+", 20, '.'), kKindEdge, false},
        {"light-dark-light stripe", Band("+#+", 20, '.'), kKindLine, true},
        {"stripe on mid-tone paper", Band("+#+", 20, ':'), kKindLine, false},
        {"dense block", Draw({"......", ".####.", ".#+##.", ".####.", "......"}), kKindArea, true},
    };
    for (const Case& c : cases) {
        CVRX_Base base;
        Prepare(base, c.drawing);
        ASSERT_EQ(Scan(base), kOk) << c.what;
        ASSERT_EQ(base.regionCount(), 1u) << c.what;
        const RegionRecord& r = base.regions[0];
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.discard, c.kept ? 0 : 1) << c.what;
        EXPECT_EQ(base.keptCount, c.kept ? 1u : 0u) << c.what;
    }
}

TEST(FindRegions, BoxesSharingAColumnFormOneGroup) {
    // The first outline's box spans columns 0 to 3, the second's 3 to 6 and
    // rows that overlap; the third lies apart.
    CVRX_Base base;
    const Drawing d = Draw({"####.......",
                        "#..........",
                        "#...###....",
                        "#..####....",
                        "##.......##",
                        ".........##"});
    Prepare(base, d);
    ASSERT_EQ(base.FindRegions(), kOk);
    ASSERT_EQ(base.keptCount, 3u);
    ExpectBox(base.keptRegions[0], {0, 0, 3, 4});
    ExpectBox(base.keptRegions[1], {3, 2, 6, 3});
    ExpectBox(base.keptRegions[2], {9, 4, 10, 5});
    EXPECT_EQ(base.keptRegions[0].group, 1u);
    EXPECT_EQ(base.keptRegions[1].group, 1u);
    EXPECT_EQ(base.keptRegions[2].group, 2u);
    EXPECT_EQ(base.nextGroupLabel, 3u);
}

TEST(GroupRegions, SinglePassDoesNotCarryLateLabelsBack) {
    // In a row: B [0,1], C [1,3], D [3,5], A [5,6], listed A, B, C, D.
    // B takes label 2 and gives it to C; C later drops to D's label 1, but B
    // was handled before and keeps 2.
    CVRX_Base base;
    const uint32_t spans[4][2] = {{5, 6}, {0, 1}, {1, 3}, {3, 5}};
    ASSERT_TRUE(base.keptRegions.Allocate(4));
    base.keptCount = 4;
    for (uint32_t i = 0; i < 4; ++i) {
        base.keptRegions[i].left = spans[i][0];
        base.keptRegions[i].right = spans[i][1];
    }
    ASSERT_EQ(base.GroupRegions(), kOk);
    const uint32_t groups[4] = {base.keptRegions[0].group, base.keptRegions[1].group, base.keptRegions[2].group,
                                base.keptRegions[3].group};
    EXPECT_EQ(groups[0], 1u);
    EXPECT_EQ(groups[1], 2u);
    EXPECT_EQ(groups[2], 1u);
    EXPECT_EQ(groups[3], 1u);
    EXPECT_EQ(base.nextGroupLabel, 3u);
}

TEST(GroupRegions, SameLabelsAsVisitingEveryPair) {
    // Many small boxes, some meeting, a few large ones over many of them.
    std::mt19937 rng(17);
    for (uint32_t count : {1u, 2u, 40u, 700u}) {
        CVRX_Base base;
        ASSERT_TRUE(base.keptRegions.Allocate(count));
        base.keptCount = count;
        std::vector<RegionRecord> expected(count);
        for (uint32_t i = 0; i < count; ++i) {
            RegionRecord& r = expected[i];
            const uint32_t size = rng() % 50 == 0 ? 300 : 2 + rng() % 12;
            r.left = rng() % 1000;
            r.top = rng() % 1000;
            r.right = r.left + rng() % size;
            r.bottom = r.top + rng() % size;
            base.keptRegions[i] = r;
        }
        // The pass as written: every record against every other, in order.
        uint32_t label = 1;
        for (uint32_t i = 0; i < count; ++i) {
            if (expected[i].group == 0) expected[i].group = label++;
            for (uint32_t j = 0; j < count; ++j) {
                if (j == i || !expected[i].Intersects(expected[j])) continue;
                if (expected[j].group == 0)
                    expected[j].group = expected[i].group;
                else if (expected[i].group > expected[j].group)
                    expected[i].group = expected[j].group;
                else
                    expected[j].group = expected[i].group;
            }
        }
        ASSERT_EQ(base.GroupRegions(), kOk);
        EXPECT_EQ(base.nextGroupLabel, label) << count;
        for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(base.keptRegions[i].group, expected[i].group) << count << ": " << i;
    }
}

TEST(ContourTrace, StepsThatNeverReachTheSeedStopAtTheBound) {
    // No input found makes the tracing rule miss its seed; the bound is
    // checked with a step operation that shuttles between two other points.
    static uint32_t steps;
    steps = 0;
    CVRX_Base base;
    base.scanRect = ScanRect{0, 0, 3, 3};
    base.step = 1;
    base.stepOps = [](const CVRX_Base&, TraceState& t) {
        ++steps;
        t.x = t.x == 1 ? 2 : 1;
    };
    TraceState t;
    t.x = 1;
    t.y = 2;
    EXPECT_FALSE(TraceBackToSeed(base, 0, 0, t, [](uint32_t, uint32_t) {}));
    EXPECT_EQ(steps, 8u * 16u) << "eight directions at each of the 16 grid points";
}

TEST(FindRegions, EmptyWorkingRectangleVisitsNothing) {
    CVRX_Base base;
    const Drawing d = Draw({"####", "####", "####"});
    Prepare(base, d);
    base.scanRect = ScanRect{3, 2, 0, 0};
    ASSERT_EQ(base.FindRegions(), kOk);
    EXPECT_EQ(base.regionCount(), 0u);
    EXPECT_EQ(base.keptCount, 0u);
}

TEST(FindRegions, EachFailedBufferGivesOutOfMemory) {
    // Seventeen separate outlines two rows high: the list grows at the first
    // and at the seventeenth record, and so do the second row's boxes.
    std::string row;
    for (int i = 0; i < 17; ++i) row += "##.";
    const Drawing d = Draw({row.c_str(), row.c_str(), std::string(row.size(), '.').c_str()});
    uint32_t nth = 1;
    bool secondGrowthRefused = false;
    const int64_t live = platform::LiveAllocations();
    for (;; ++nth) {
        // Nothing the object took outlives it, whichever allocation failed.
        struct LeakCheck {
            int64_t before;
            ~LeakCheck() { EXPECT_EQ(platform::LiveAllocations(), before); }
        } leakCheck{live};
        CVRX_Base base;
        Prepare(base, d);
        platform::FailNthAllocation(nth);
        const Result r = base.FindRegions();
        platform::FailNthAllocation(0);
        if (r != kOutOfMemory) {
            EXPECT_EQ(r, kOk);
            EXPECT_EQ(base.keptCount, 17u);
            break;
        }
        // Whatever failed, the records traced before it stay as they were.
        for (uint32_t i = 0; i < base.regionCount(); ++i) ExpectBox(base.regions[i], {3 * i, 0, 3 * i + 1, 1});
        secondGrowthRefused = secondGrowthRefused || base.regionCount() == 16;
    }
    EXPECT_TRUE(secondGrowthRefused);
    EXPECT_EQ(nth, 13u) << "four extent arrays, two growths each of the list and of the row's boxes, the row's "
                           "open boxes, the kept copies, the sweep order and its open boxes";
}

}  // namespace
}  // namespace vrx
