// Region search on hand-drawn class maps: seeds, outlines, boxes, the shape
// verdicts, kept copies, groups and failed buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "BasePage.h"
#include "filters/base/ContourTrace.h"
#include "filters/base/RegionShape.h"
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

// The region scan written plainly: every detailed grid point asks every
// record in list order whether its box holds the point, the trace steps
// through the operation pointer and the extents' sampled lines are divided
// out.
class PlainRegionScan : public CVRX_Base {
public:
    PlainRegionScan() {
        stepOps = [](const CVRX_Base& base, TraceState& t) { TraceStep(base, t); };
    }

    Result ScanForRegions() override {
        const ScanRect r = scanRect;
        const uint32_t s = step;
        const uint32_t columns = (width + s - 1) / s, rows = (height + s - 1) / s;
        if (!colTop.Allocate(columns) || !colBottom.Allocate(columns) || !rowLeft.Allocate(rows) ||
            !rowRight.Allocate(rows))
            return kOutOfMemory;
        std::fill(colTop.get(), colTop.get() + columns, kEmpty);
        std::fill(rowLeft.get(), rowLeft.get() + rows, kEmpty);
        for (uint64_t y = r.top; y <= r.bottom; y += s)
            for (uint64_t x = r.left; x <= r.right;) {
                const auto px = static_cast<uint32_t>(x), py = static_cast<uint32_t>(y);
                if (ClassAt(px, py) < kClassFirstDetailed) {
                    x += s;
                    continue;
                }
                const RegionRecord* holder = nullptr;
                for (const RegionRecord& record : regions)
                    if (record.Contains(px, py)) {
                        holder = &record;
                        break;
                    }
                if (holder != nullptr) {
                    x = uint64_t{holder->right} + s;
                    continue;
                }
                const Result traced = StartRegionContour(x, py, r, s);
                if (traced != kOk) return traced;
            }
        return kOk;
    }

    Result TraceRegionContour(uint32_t startX, uint32_t startY, TraceState& trace) override {
        const uint32_t s = step;
        const auto widen = [&](uint32_t x, uint32_t y) {
            rowLeft[y / s] = std::min(rowLeft[y / s], x);
            rowRight[y / s] = std::max(rowRight[y / s], x);
            colTop[x / s] = std::min(colTop[x / s], y);
            colBottom[x / s] = std::max(colBottom[x / s], y);
        };
        rowLeft[startY / s] = rowRight[startY / s] = startX;
        colTop[startX / s] = colBottom[startX / s] = startY;
        widen(trace.x, trace.y);
        TraceBackToSeed(*this, startX, startY, trace, widen);
        RegionRecord record;
        record.left = trace.minX;
        record.top = trace.minY;
        record.right = trace.maxX;
        record.bottom = trace.maxY;
        if (!regions.Append(record)) return kOutOfMemory;
        RegionRecord& added = regions[regions.size() - 1];
        if (uint64_t{added.right - added.left + 1} * (added.bottom - added.top + 1) < baseParams.minRegionArea) {
            added.kind = kKindSmall;
            added.discard = 1;
        } else if (KeepRegionShape(*this, added)) {
            ++keptCount;
        } else {
            added.discard = 1;
        }
        for (uint32_t x = trace.minX; x <= trace.maxX; x += s) colTop[x / s] = kEmpty, colBottom[x / s] = 0;
        for (uint32_t y = trace.minY; y <= trace.maxY; y += s) rowLeft[y / s] = kEmpty, rowRight[y / s] = 0;
        return kOk;
    }

private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;
};

// A page of many outlines: filled and hollow boxes of mixed detail, strokes,
// rings and lone points on flat paper.
Drawing RandomDetail(std::mt19937& rng, uint32_t width, uint32_t height) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    const char inks[] = {'#', '+', 'o', 'd', ':', '.'};
    for (int shape = 0; shape < 50; ++shape) {
        const uint32_t w = 1 + rng() % (shape < 5 ? 60 : 14), h = 1 + rng() % (shape < 5 ? 40 : 10);
        const uint32_t left = rng() % width, top = rng() % height;
        const bool hollow = rng() % 3 == 0;
        const uint32_t mixture = 1 + rng() % 5;  // inks drawn from the first few
        for (uint32_t y = top; y < std::min(height, top + h); ++y)
            for (uint32_t x = left; x < std::min(width, left + w); ++x) {
                const bool edge = y == top || x == left || y + 1 == top + h || x + 1 == left + w;
                if (!hollow || edge) rows[y][x] = inks[rng() % mixture];
            }
    }
    for (int dot = 0; dot < 80; ++dot) rows[rng() % height][rng() % width] = '#';
    return Draw(rows);
}

TEST(FindRegions, SameRecordsAsThePlainScan) {
    std::mt19937 rng(5);
    for (int page = 0; page < 24; ++page) {
        const uint32_t width = 120 + rng() % 60, height = 90 + rng() % 40;  // odd widths too
        const Drawing d = RandomDetail(rng, width, height);
        const auto skip = static_cast<uint16_t>(page % 4);
        const uint32_t minArea = rng() % 3 == 0 ? 0 : rng() % 60;
        const auto margin = [&rng] { return static_cast<uint32_t>(rng() % 7); };
        const ScanRect inner{margin(), margin(), width - 1 - margin(), height - 1 - margin()};
        // Every fourth page is scanned twice, its lower half first: the
        // second scan starts with records of the first.
        const bool twice = page % 4 == 3;
        CVRX_Base fast;
        PlainRegionScan plain;
        for (CVRX_Base* base : {&fast, static_cast<CVRX_Base*>(&plain)}) {
            Prepare(*base, d, skip);
            base->baseParams.minRegionArea = minArea;
            base->inRegion = IsDetailedPoint;
            if (base->stepOps == nullptr) base->stepOps = TraceStep;
            base->step = uint32_t{skip} + 1;
            if (twice) {
                base->scanRect = ScanRect{inner.left, height / 2, inner.right, inner.bottom};
                ASSERT_EQ(base->ScanForRegions(), kOk);
            }
            base->scanRect = inner;
            ASSERT_EQ(base->ScanForRegions(), kOk);
        }
        ASSERT_GT(plain.regionCount(), 10u) << page;
        ASSERT_EQ(fast.regionCount(), plain.regionCount()) << page;
        EXPECT_EQ(fast.keptCount, plain.keptCount) << page;
        for (uint32_t i = 0; i < plain.regionCount(); ++i) {
            const RegionRecord &a = fast.regions[i], &b = plain.regions[i];
            ExpectBox(a, {b.left, b.top, b.right, b.bottom});
            EXPECT_EQ(a.kind, b.kind) << page << ": " << i;
            EXPECT_EQ(a.discard, b.discard) << page << ": " << i;
        }
    }
}

TEST(RegionShape, HollowTestTakesTheSmallerOfBothEstimates) {
    // Boxes of 20 to 120 pixels a side put the band limit below the cover
    // limit and above it; detail densities and extents put the estimates
    // on either side of both.
    std::mt19937 rng(11);
    uint32_t hollow = 0, rowsPassOneLimitOnly = 0;
    for (int c = 0; c < 400; ++c) {
        const uint32_t s = 1 + rng() % 4, w = 20 + rng() % 101, h = 20 + rng() % 101;
        const uint32_t density = rng() % 80;  // percent of detailed pixels
        std::vector<std::string> rows(h + 2 * s, std::string(w + 2 * s, '.'));
        for (std::string& row : rows)
            for (char& pixel : row)
                if (rng() % 100 < density) pixel = rng() % 2 ? '#' : '+';
        CVRX_Base base;
        const Drawing d = Draw(rows);
        Prepare(base, d, static_cast<uint16_t>(s - 1));
        base.step = s;
        RegionRecord box;
        box.left = s, box.top = s, box.right = s + w - 1, box.bottom = s + h - 1;
        ASSERT_TRUE(base.colTop.Allocate(d.page.width) && base.colBottom.Allocate(d.page.width) &&
                    base.rowLeft.Allocate(d.page.height) && base.rowRight.Allocate(d.page.height));
        // Extents over most of the box, as an outline's, some empty.
        const auto extent = [&rng](uint32_t low, uint32_t high, uint32_t& a, uint32_t& b) {
            const uint32_t quarter = (high - low) / 4 + 1;
            const bool empty = rng() % 8 == 0;
            a = empty ? 0xFFFFFFFF : low + rng() % quarter;
            b = empty ? 0 : high - rng() % quarter;
        };
        uint64_t columnCount = 0, rowCount = 0;
        for (uint32_t x = box.left; x <= box.right; x += s) {
            extent(box.top, box.bottom, base.colTop[x / s], base.colBottom[x / s]);
            for (uint64_t y = base.colTop[x / s]; y <= base.colBottom[x / s]; ++y)
                columnCount += IsDetailedClass(base.ClassAt(x, static_cast<uint32_t>(y)));
        }
        for (uint32_t y = box.top; y <= box.bottom; y += s) {
            extent(box.left, box.right, base.rowLeft[y / s], base.rowRight[y / s]);
            for (uint64_t x = base.rowLeft[y / s]; x <= base.rowRight[y / s]; ++x)
                rowCount += IsDetailedClass(base.ClassAt(static_cast<uint32_t>(x), y));
        }
        const double columns = static_cast<double>(columnCount) * w / (box.right / s - box.left / s + 1);
        const double byRows = static_cast<double>(rowCount) * h / (box.bottom / s - box.top / s + 1);
        const double detail = std::min(columns, byRows);
        const uint32_t band = std::min({w, 12u, h});  // a millimetre at 300 dpi
        const double bandLimit = 1.1 * band * (w + h - band), coverLimit = 0.35 * w * h;
        const bool expected = detail <= bandLimit && detail <= coverLimit;
        EXPECT_EQ(IsHollowRegion(base, box), expected) << c;
        hollow += expected;
        rowsPassOneLimitOnly += (byRows > bandLimit) != (byRows > coverLimit);
    }
    EXPECT_GT(hollow, 40u);
    EXPECT_LT(hollow, 360u);
    EXPECT_GT(rowsPassOneLimitOnly, 20u);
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
