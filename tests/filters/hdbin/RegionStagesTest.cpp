// Region tree and region thresholds, driven stage by stage on hand-made
// regions: nesting, ancestor walks, output sums, shape test, percentiles,
// edge side counts, edge and flat statistics in batches, flat moments, absorption (and the output of
// absorbed runs), uniform thresholds and shared thresholds.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "filters/hdbin/CVRX_HDbin2.h"
#include "filters/hdbin/EdgeSideCounts.h"
#include "filters/hdbin/FlatMoments.h"
#include "filters/hdbin/RunOwners.h"
#include "StageBench.h"
#include "toolkit/stats/CFilterVarianceFlag.h"

namespace {

using vrxtest::Bench;
using vrx::CVRX_HDbin2;
using Region = CVRX_HDbin2::Region;

// A box region, its runs in `arena` when one is given (as the labeling
// delivers them), else in an arena of their own.
Region Box(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint32_t value, bool filled = true,
           const std::shared_ptr<vrx::RunSpanArena>& arena = nullptr) {
    Region r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    r.value = value;
    if (arena) r.runs = vrx::RunSpanList(arena);
    if (filled)
        for (uint32_t y = top; y <= bottom; ++y) r.runs.push_back(vrx::RunSpan{left, right, y});
    r.count = filled ? (right - left + 1) * (bottom - top + 1) : 0;
    return r;
}

// Keeps region `index`'s histogram of the given (level, count) pairs.
void KeepCounts(vrx::RegionHistograms& h, uint32_t index, std::initializer_list<std::pair<uint32_t, uint32_t>> counts) {
    uint32_t scratch[vrx::kHistogramLevels] = {};
    for (const auto& [level, count] : counts) scratch[level] += count;
    h.Keep(index, scratch);
}

// Region `index`'s misfit table |i - t|: one pixel at every level, around t.
void KeepDistanceTable(vrx::RegionHistograms& h, uint32_t index, uint32_t t) {
    uint32_t scratch[vrx::kHistogramLevels];
    std::fill(std::begin(scratch), std::end(scratch), 1u);
    h.Keep(index, scratch);
    h.SetMisfitCentre(index, t);
}

TEST(RegionHistograms, KeepsTheSpanOfCountedLevelsAndClearsTheScratch) {
    vrx::RegionHistograms h(3);
    uint32_t scratch[vrx::kHistogramLevels] = {};
    scratch[7] = 2;
    scratch[9] = 5;
    h.Keep(0, scratch);
    EXPECT_TRUE(std::all_of(std::begin(scratch), std::end(scratch), [](uint32_t c) { return c == 0; }));
    h.Keep(1, scratch);  // nothing counted
    scratch[0] = 1;
    scratch[255] = 3;
    h.Keep(2, scratch);

    const vrx::HistogramSpan a = h.of(0);
    EXPECT_EQ(a.first, 7u);
    EXPECT_EQ(a.levels, 3u);
    EXPECT_EQ(a.Sum(0, 256), 7u);
    EXPECT_EQ(a.Sum(8, 10), 5u);
    EXPECT_EQ(a.Sum(0, 8), 2u);
    EXPECT_EQ(h.of(1).levels, 0u);
    EXPECT_EQ(h.of(1).Sum(0, 256), 0u);
    EXPECT_EQ(h.of(2).levels, 256u);

    uint32_t sums[vrx::kHistogramLevels] = {};
    h.AddTo(0, sums);
    h.AddTo(2, sums);
    h.AddTo(1, sums);
    EXPECT_EQ(sums[0], 1u);
    EXPECT_EQ(sums[7], 2u);
    EXPECT_EQ(sums[9], 5u);
    EXPECT_EQ(sums[255], 3u);
    EXPECT_EQ(sums[8], 0u);
}

// Counts are kept in one, two or four bytes by the span's largest count,
// spans of every width side by side in one block.
TEST(RegionHistograms, CountsOfEveryWidthComeBackExactly) {
    const uint32_t largest[] = {1, 255, 256, 65535, 65536, 0xFFFFFFFF};
    vrx::RegionHistograms h(std::size(largest));
    for (uint32_t i = 0; i < std::size(largest); ++i) KeepCounts(h, i, {{3 + i, 1}, {4 + i, largest[i]}, {9 + i, 7}});
    for (uint32_t i = 0; i < std::size(largest); ++i) {
        const vrx::HistogramSpan span = h.of(i);
        ASSERT_EQ(span.first, 3 + i);
        ASSERT_EQ(span.levels, 7u);
        EXPECT_EQ(span.Count(0), 1u);
        EXPECT_EQ(span.Count(1), largest[i]) << "largest " << largest[i];
        EXPECT_EQ(span.Count(2), 0u);
        EXPECT_EQ(span.Count(6), 7u);
        EXPECT_EQ(span.Sum(0, 256), uint64_t{largest[i]} + 8);
    }
}

// Children are linked through themselves: taking one out of the middle or
// the end keeps the rest in order, and a child taken out can join another list.
TEST(RegionTree, ChildListsEraseAndMoveChildren) {
    Region parent, other, c[4];
    parent.children = {&c[0], &c[1], &c[2]};
    auto it = std::next(parent.children.begin());
    it = parent.children.erase(it);  // c[1]
    ASSERT_EQ(*it, &c[2]);
    it = parent.children.erase(it);  // c[2], the last
    EXPECT_EQ(it, parent.children.end());
    parent.children.push_back(&c[3]);
    other.children.push_back(&c[2]);
    other.children.push_back(&c[1]);
    EXPECT_EQ(std::vector<Region*>(parent.children.begin(), parent.children.end()), (std::vector<Region*>{&c[0], &c[3]}));
    EXPECT_EQ(std::vector<Region*>(other.children.begin(), other.children.end()), (std::vector<Region*>{&c[2], &c[1]}));
    it = parent.children.erase(parent.children.begin());
    EXPECT_EQ(parent.children.front(), &c[3]);
    EXPECT_EQ(parent.children.size(), 1u);
    parent.children.erase(it);
    EXPECT_TRUE(parent.children.empty());
    parent.children.push_back(&c[0]);
    EXPECT_EQ(parent.children.front(), &c[0]);
    EXPECT_EQ(other.children.size(), 2u);
}

TEST(RegionTree, RowIndexPointsAtTheLastRegionStartingAtOrAbove) {
    Bench b(20, 10);
    CVRX_HDbin2::RegionVector v;
    v.push_back(Box(0, 2, 3, 3, 1));
    v.push_back(Box(5, 2, 6, 3, 1));
    v.push_back(Box(0, 6, 1, 6, 1));
    const CVRX_HDbin2::RowIndex index = b.bin.BuildRowIndex(v);
    ASSERT_EQ(index.size(), 10u);
    EXPECT_EQ(index[0], nullptr);
    EXPECT_EQ(index[1], nullptr);
    for (int y = 2; y < 6; ++y) EXPECT_EQ(index[y], &v[1]) << "same top: the later region";
    for (int y = 6; y < 10; ++y) EXPECT_EQ(index[y], &v[2]);
}

TEST(RegionTree, NestScansBackFromTheRowIndex) {
    Bench b(40, 40);
    CVRX_HDbin2::RegionVector outer, inner;
    outer.push_back(Box(0, 0, 39, 39, 1, false));   // encloses everything
    outer.push_back(Box(0, 5, 10, 30, 1, false));   // encloses the first inner region
    outer.push_back(Box(20, 5, 30, 9, 1, false));   // same top, encloses nothing below row 9
    inner.push_back(Box(2, 10, 5, 12, 0, false));
    inner.push_back(Box(22, 10, 25, 12, 0, false));
    inner.push_back(Box(35, 0, 36, 1, 0, false));
    const CVRX_HDbin2::RowIndex index = b.bin.BuildRowIndex(outer);
    b.bin.Nest(inner, outer, index);
    EXPECT_EQ(inner[0].parent, &outer[1]) << "found going back from the same-top region";
    EXPECT_EQ(inner[1].parent, &outer[0]) << "the same-top region fails the box test";
    EXPECT_EQ(inner[2].parent, &outer[0]);
    ASSERT_EQ(outer[0].children.size(), 2u);
    EXPECT_EQ(outer[0].children.front(), &inner[1]);
    EXPECT_EQ(outer[1].children.size(), 1u);
}

TEST(RegionTree, MutualParentsEndTheAncestorWalk) {
    Bench b(20, 20);
    CVRX_HDbin2::RegionVector edges, flats, small;
    edges.push_back(Box(2, 2, 12, 12, 0, false));
    flats.push_back(Box(2, 2, 12, 12, 1, false));
    const CVRX_HDbin2::RowIndex edgeIndex = b.bin.BuildRowIndex(edges);
    const CVRX_HDbin2::RowIndex flatIndex = b.bin.BuildRowIndex(flats);
    b.bin.Nest(edges, flats, flatIndex);
    b.bin.Nest(flats, edges, edgeIndex);
    ASSERT_EQ(edges[0].parent, &flats[0]);
    ASSERT_EQ(flats[0].parent, &edges[0]) << "same box: each is the other's parent";
    small.push_back(Box(4, 4, 5, 5, 1));
    b.bin.Nest(small, edges, edgeIndex);
    b.bin.InheritThresholds(small, 77);
    EXPECT_EQ(small[0].threshold, 77u) << "no ancestor has a threshold; the walk must end";
}

TEST(RegionTree, WriteRegionSumsDoNotOverflow) {
    Bench b(16, 2, 200);
    Region flat = Box(0, 0, 15, 0, 1);
    flat.threshold = 100;
    b.bin.settings.ThresholdAdjustBG = INT32_MIN;
    b.bin.WriteRegion(flat);
    EXPECT_FALSE(b.Light(3, 0)) << "200 + INT32_MIN is far below 100";
    b.bin.settings.ThresholdAdjustBG = INT32_MAX;
    b.src[5] = 0;
    b.src[6] = 255;
    b.bin.WriteRegion(flat);
    EXPECT_TRUE(b.Light(3, 0));
    EXPECT_FALSE(b.Light(5, 0)) << "gray 0 stays dark whatever the threshold";
    EXPECT_TRUE(b.Light(6, 0));

    Region edge = Box(0, 1, 15, 1, 0);
    edge.threshold = 205;
    b.bin.flagImage[16 + 1] = vrx::kFlagDark;
    b.bin.flagImage[16 + 2] = vrx::kFlagLight;
    b.bin.params.whiteEdgeShift = 5;
    b.bin.params.blackEdgeShift = 0xFFFF;  // -1 as a signed 16-bit shift
    b.bin.settings.ThresholdAdjustFG = 0;
    b.bin.WriteRegion(edge);
    EXPECT_FALSE(b.Light(0, 1)) << "200 < 205";
    EXPECT_FALSE(b.Light(1, 1)) << "200 - (-1) = 201 < 205";
    EXPECT_TRUE(b.Light(2, 1)) << "200 + 5 >= 205";
}

TEST(RegionThresholds, SmallShapeTest) {
    Bench b(200, 200);
    b.bin.flatRegions.push_back(Box(0, 0, 65, 65, 1));                       // 66 x 66 filled: not small (fill 1.0)
    b.bin.flatRegions.push_back(Box(0, 0, 2, 50, 1));                        // 3 wide: small
    b.bin.flatRegions.push_back(Box(0, 0, 9, 9, 1));                         // filled 10 x 10: 1.0, not small
    Region ring = Box(0, 0, 9, 9, 1, false);
    ring.count = 36;                                                         // 0.36: small
    b.bin.flatRegions.push_back(ring);
    Region wide = Box(0, 0, 66, 5, 1, false);                                // 67 wide at 600 dpi: never small
    wide.count = 3;
    b.bin.flatRegions.push_back(wide);
    Region thin = Box(0, 0, 65, 65, 1, false);                               // 66 x 66 sparse: small
    thin.count = 100;
    b.bin.flatRegions.push_back(thin);
    b.bin.MarkSmall();
    const uint8_t expected[] = {0, 1, 0, 1, 0, 1};
    for (size_t i = 0; i < b.bin.flatRegions.size(); ++i)
        EXPECT_EQ(b.bin.flatRegions[i].isSmall, expected[i]) << "region " << i;
}

TEST(RegionThresholds, PercentileLevel) {
    uint32_t h[256] = {};
    for (int i = 0; i < 100; ++i) ++h[50 + i];
    EXPECT_EQ(vrx::PercentileLevel(h, 100, 0.1), 60u) << "lowest level with more than 10 samples";
    EXPECT_EQ(vrx::PercentileLevel(h, 100, -0.5), 0u) << "a negative target is already exceeded at 0";
    EXPECT_EQ(vrx::PercentileLevel(h, 100, 1.0), 255u);
}

TEST(RegionThresholds, EdgeThresholdFromTheLightSide) {
    Bench b(10, 10);
    for (int x = 0; x < 10; ++x) {
        b.src[x] = static_cast<uint8_t>(100 + x);
        b.bin.flagImage[x] = x < 5 ? vrx::kFlagDark : vrx::kFlagLight;
    }
    b.bin.edgeRegions.push_back(Box(0, 0, 9, 0, 0));
    b.bin.edgeRegions.push_back(Box(0, 1, 9, 1, 0));
    vrx::RegionHistograms h(2);
    b.bin.params.edgeRatio = 0.5;
    b.bin.EdgeThresholds(h);
    EXPECT_EQ(b.bin.edgeRegions[0].samples, 5u);
    EXPECT_EQ(b.bin.edgeRegions[0].threshold, 107u) << "light side 105..109, more than 2 at 107";
    EXPECT_EQ(b.bin.edgeRegions[1].index, 1u);
    EXPECT_EQ(b.bin.edgeRegions[1].threshold, 255u) << "no light-side pixels";
}

// Regions whose runs share one arena, one run of four pixels a row: three
// runs, two regions larger than a batch of runs, then many regions of a few
// hundred runs, and an empty region among them; levels vary along rows and
// columns, every other pixel is on the light side of an edge.  A stray run,
// if asked for, belongs to no region; the owners are marked unless asked
// not to be (regions put together by hand).
struct BatchedRegions {
    static constexpr uint32_t kSide = 4;
    static constexpr uint32_t kLargeRuns = 40000;  // two regions, each more than a batch holds
    static constexpr uint32_t kSmallRegions = 100, kSmallRuns = 400;
    static constexpr uint32_t kEmptyAt = 50;       // the empty region comes before this small one

    CVRX_HDbin2 bin;
    std::vector<uint8_t> src;
    std::shared_ptr<vrx::RunSpanArena> arena = std::make_shared<vrx::RunSpanArena>();
    vrx::RunSpanList stray{arena};

    explicit BatchedRegions(uint32_t value, bool strayRun = false, bool marked = true) {
        const uint32_t rows = 3 + kLargeRuns + kSmallRegions * kSmallRuns;
        src.resize(static_cast<size_t>(kSide) * rows);
        EXPECT_TRUE(bin.flagImage.Reuse(src.size()));
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                src[y * kSide + x] = static_cast<uint8_t>((y * 7 + x * 31) % 256);
                bin.flagImage.get()[y * kSide + x] = LightSide(x, y) ? vrx::kFlagLight : vrx::kFlagDark;
            }
        bin.width = kSide;
        bin.height = rows;
        bin.srcRowBytes = kSide;
        bin.srcPixels = src.data();
        CVRX_HDbin2::RegionVector& regions = value == 0 ? bin.edgeRegions : bin.flatRegions;
        uint32_t top = 0;
        regions.push_back(Box(0, top, kSide - 1, top + 2, value, true, arena));
        top += 3;
        // Two large regions on alternate rows: each one's nodes lie among
        // the other's.
        for (int k = 0; k < 2; ++k) regions.push_back(Box(0, top, kSide - 1, top, value, false, arena));
        Region* large[2] = {&regions[regions.size() - 2], &regions[regions.size() - 1]};
        for (uint32_t y = top; y < top + kLargeRuns; ++y) {
            Region& r = *large[y % 2];
            r.runs.push_back(vrx::RunSpan{0, kSide - 1, y});
            r.count += kSide;
            r.bottom = y;
        }
        top += kLargeRuns;
        for (uint32_t i = 0; i < kSmallRegions; ++i, top += kSmallRuns) {
            if (i == kEmptyAt) regions.push_back(Box(0, top, kSide - 1, top, value, false, arena));
            regions.push_back(Box(0, top, kSide - 1, top + kSmallRuns - 1, value, true, arena));
        }
        for (uint32_t i = 0; i < regions.size(); ++i) regions[i].index = i;
        if (strayRun) stray.push_back(vrx::RunSpan{0, 0, 0});
        if (marked) bin.runOwners.emplace(*arena, static_cast<uint32_t>(regions.size()));
    }
    static bool LightSide(uint32_t x, uint32_t y) { return (x + y) % 2 != 0; }

    // The histogram of a region's pixels, counted directly; light side only
    // if asked.
    std::vector<uint32_t> Count(const Region& r, bool lightSideOnly) const {
        std::vector<uint32_t> h(vrx::kHistogramLevels);
        for (const vrx::RunSpan& run : r.runs)
            for (uint32_t x = run.left; x <= run.right; ++x)
                if (!lightSideOnly || LightSide(x, run.row)) ++h[src[run.row * kSide + x]];
        return h;
    }
};

std::vector<uint32_t> Dense(const vrx::HistogramSpan& span) {
    std::vector<uint32_t> h(vrx::kHistogramLevels);
    for (uint32_t k = 0; k < span.levels; ++k) h[span.first + k] = span.Count(k);
    return h;
}

// Runs of every length up to a few groups of four, at every offset, with
// every flag value, of large regions (four tables) and small ones (one):
// the light-side counts are those of counting each light-side pixel, and
// each region starts from nothing.
TEST(RegionThresholds, EdgeSideCountsCountTheLightSideOfEveryRun) {
    std::mt19937 random(7);
    std::vector<uint8_t> gray(64), flags(64);
    vrx::EdgeSideCounts counts;
    const uint32_t large = vrx::EdgeSideCounts::kSpreadFrom;
    for (const uint32_t pixels : {large, large - 1, large, 1u}) {
        uint32_t expected[vrx::kHistogramLevels] = {}, total = 0;
        for (uint32_t left = 0; left < 8; ++left)
            for (uint32_t length = 1; length <= 13; ++length) {
                for (size_t x = 0; x < gray.size(); ++x) {
                    gray[x] = static_cast<uint8_t>(random() % 6 + 100);  // equal levels side by side
                    flags[x] = static_cast<uint8_t>(random() % 4);
                }
                const uint32_t right = left + length - 1;
                counts.AddRun(gray.data(), flags.data(), left, right, pixels);
                for (uint32_t x = left; x <= right; ++x)
                    if (flags[x] & 1) {
                        ++expected[gray[x]];
                        ++total;
                    }
            }
        uint32_t samples = 0;
        uint32_t* h = counts.TakeLight(samples);
        EXPECT_EQ(samples, total) << "region of " << pixels;
        EXPECT_TRUE(std::equal(h, h + vrx::kHistogramLevels, std::begin(expected))) << "region of " << pixels;
        std::fill(h, h + vrx::kHistogramLevels, 0u);
    }
}

// Each region's light-side count and threshold are those of its own runs,
// and every node is marked as its region's; without owners to mark, the
// large region is copied from its chain a batch at a time.
TEST(RegionThresholds, EdgeStatisticsInBatchesMarkAndCountEveryRegion) {
    for (const bool marked : {true, false}) {
        BatchedRegions page(0, false, marked);
        CVRX_HDbin2& bin = page.bin;
        bin.params.edgeRatio = 0.3;
        const uint32_t regions = static_cast<uint32_t>(bin.edgeRegions.size());
        vrx::RegionHistograms histograms(regions);
        bin.EdgeThresholds(histograms);

        for (uint32_t i = 0; i < regions; ++i) {
            const Region& e = bin.edgeRegions[i];
            const std::vector<uint32_t> h = page.Count(e, true);
            uint32_t samples = 0;
            for (uint32_t c : h) samples += c;
            ASSERT_EQ(e.samples, samples) << "region " << i << " marked " << marked;
            ASSERT_EQ(e.threshold, vrx::PercentileLevel(h.data(), samples, 0.3)) << "region " << i;
            ASSERT_EQ(Dense(histograms.of(i)), h) << "region " << i << " marked " << marked;
            if (!marked) continue;
            ASSERT_TRUE(bin.runOwners->IsDone(i));
            for (auto it = e.runs.begin(); it != e.runs.end(); ++it) ASSERT_EQ(bin.runOwners->Of(it.Number()), i);
        }
    }
}

// The flat histograms and moments likewise, large regions counted apart
// from small ones; the empty region is neither counted nor marked.  The
// region with the most runs is counted last from the nodes left without an
// owner, or along its chain when a run of no region is among them.
TEST(RegionThresholds, FlatStatisticsInBatchesMarkAndCountEveryRegion) {
    for (const bool strayRun : {false, true}) {
        BatchedRegions page(1, strayRun);
        CVRX_HDbin2& bin = page.bin;
        bin.params.flatVariance = 5000;  // the small regions' levels spread less than the large one's
        const uint32_t regions = static_cast<uint32_t>(bin.flatRegions.size());
        vrx::RegionHistograms histograms(regions);
        bin.FlatStatistics(histograms);

        uint32_t varied = 0;
        for (uint32_t i = 0; i < regions; ++i) {
            const Region& r = bin.flatRegions[i];
            if (r.count == 0) {
                EXPECT_EQ(histograms.of(i).levels, 0u);
                EXPECT_FALSE(bin.runOwners->IsDone(i));
                continue;
            }
            const std::vector<uint32_t> h = page.Count(r, false);
            const vrx::FlatMoments m = vrx::MeasureFlat(h.data(), r.count, bin.params.flatVariance);
            ASSERT_EQ(Dense(histograms.of(i)), h) << "region " << i << " stray run " << strayRun;
            ASSERT_EQ(r.mean, m.mean) << "region " << i;
            ASSERT_EQ(r.isVaried, m.varied ? 1 : 0) << "region " << i;
            varied += r.isVaried;
            ASSERT_TRUE(bin.runOwners->IsDone(i));
            for (auto it = r.runs.begin(); it != r.runs.end(); ++it) ASSERT_EQ(bin.runOwners->Of(it.Number()), i);
        }
        EXPECT_GT(varied, 0u);
        EXPECT_LT(varied, regions - 1) << "both kinds of region";
        if (strayRun) {
            EXPECT_EQ(bin.runOwners->Of(page.stray.begin().Number()), vrx::RunOwners::kNoOwner);
        }
    }
}

TEST(FlatMoments, ExactTestsAtEveryLimit) {
    uint32_t h[256] = {};
    h[0] = 8388608;
    h[255] = 8388608;  // n = 2^24: variance 127.5^2 = 16256.25
    const uint32_t n = 16777216;
    EXPECT_TRUE(vrx::MeasureFlat(h, n, 16256).varied);
    EXPECT_FALSE(vrx::MeasureFlat(h, n, 16257).varied);
    EXPECT_FALSE(vrx::MeasureFlat(h, n, 0xFFFFFFFF).varied) << "n^2 * limit needs more than 64 bits";
    EXPECT_EQ(vrx::MeasureFlat(h, n, 0).mean, 127u);

    uint32_t small[256] = {};
    small[10] = 1;
    small[11] = 1;  // variance 0.25: n*S2 - S1^2 = 1 >= 4 * limit only for limit 0
    EXPECT_TRUE(vrx::MeasureFlat(small, 2, 0).varied);
    EXPECT_FALSE(vrx::MeasureFlat(small, 2, 1).varied);
    EXPECT_FALSE(vrx::MeasureFlat(small, 2, 0x40000000).varied) << "4 * 2^30 wraps in 32 bits";

    uint32_t huge[256] = {};
    huge[0] = 10000000;
    huge[200] = 10000000;  // above 2^24 pixels: double precision, variance 10000
    EXPECT_TRUE(vrx::MeasureFlat(huge, 20000000, 10000).varied);
    EXPECT_FALSE(vrx::MeasureFlat(huge, 20000000, 10001).varied);
    EXPECT_EQ(vrx::MeasureFlat(huge, 20000000, 0).mean, 100u);
}

// R (varied) encloses E, which encloses Z (varied, earlier in the vector);
// the runs in `arena` if one is given.
struct Absorption {
    Bench b{40, 40};
    Region* z;
    Region* r;
    Region* e;
    explicit Absorption(const std::shared_ptr<vrx::RunSpanArena>& arena = nullptr) {
        for (size_t i = 0; i < b.src.size(); ++i) b.src[i] = (i % 2) ? 50 : 200;  // every region varied
        CVRX_HDbin2& bin = b.bin;
        bin.params.flatVariance = 100;
        bin.flatRegions.push_back(Box(10, 2, 12, 4, 1, true, arena));  // Z
        bin.flatRegions.push_back(Box(0, 5, 30, 30, 1, true, arena));  // R
        bin.edgeRegions.push_back(Box(5, 1, 20, 6, 0, false, arena));
        z = &bin.flatRegions[0];
        r = &bin.flatRegions[1];
        e = &bin.edgeRegions[0];
        r->children.push_back(e);
        e->parent = r;
        e->children.push_back(z);
        z->parent = e;
        for (uint32_t i = 0; i < 2; ++i) bin.flatRegions[i].index = i;
    }
};

TEST(RegionThresholds, VariedRegionAbsorbsThroughEdges) {
    Absorption a;
    Region& z = *a.z;
    Region& r = *a.r;
    Region& e = *a.e;
    const uint32_t zCount = z.count, rCount = r.count;
    vrx::RegionHistograms h(2);
    a.b.bin.FlatStatistics(h);
    EXPECT_EQ(z.count, 0u);
    EXPECT_EQ(r.count, zCount + rCount);
    EXPECT_EQ(r.runs.size(), 26u + 3u);
    ASSERT_EQ(r.children.size(), 1u);
    EXPECT_EQ(r.children.front(), &e) << "the edge moved to the end of R's children";
    EXPECT_TRUE(e.children.empty());
    EXPECT_EQ(z.parent, &e) << "parents do not change";
}

// Z's runs, marked as Z's by the statistics, are written in page order with
// R's level, not with the one Z keeps.
TEST(RegionThresholds, AbsorbedRunsAreWrittenWithTheAbsorbingRegionsLevels) {
    auto arena = std::make_shared<vrx::RunSpanArena>();
    Absorption a(arena);
    CVRX_HDbin2& bin = a.b.bin;
    bin.runOwners.emplace(*arena, 3);
    vrx::RegionHistograms h(2);
    bin.FlatStatistics(h);
    ASSERT_EQ(a.z->count, 0u);
    a.r->threshold = 100;  // gray 200 light
    a.z->threshold = 250;  // would leave it dark
    bin.WriteRegions();
    for (uint32_t y = 2; y <= 4; ++y)
        for (uint32_t x = 10; x <= 12; ++x) EXPECT_EQ(a.b.Light(x, y), a.b.src[y * 40 + x] == 200) << x << "," << y;
}

TEST(RegionThresholds, UniformRegionTakesOrRefusesItsEdgeThreshold) {
    Bench b(100, 100);
    CVRX_HDbin2& bin = b.bin;
    bin.defaultThreshold = 128;
    bin.params.misfitRatio = 0.05;
    bin.params.edgeRatio = 0.5;
    bin.params.minChildArea = 0;
    bin.params.mixedRatio = 0.5;
    bin.params.flatVariance = 1000;  // variance 384.75: uniform
    // 1000 pixels: 950 at 180, 50 at 90 (m = 175, a light region).
    bin.flatRegions.push_back(Box(0, 0, 99, 9, 1));
    for (int i = 0; i < 1000; ++i) b.src[i] = i < 50 ? 90 : 180;
    bin.edgeRegions.push_back(Box(0, 20, 9, 29, 0));
    Region& r = bin.flatRegions[0];
    Region& e = bin.edgeRegions[0];
    r.children.push_back(&e);
    e.index = 0;
    e.samples = 10;
    vrx::RegionHistograms edgeH(1), flatH(1);
    KeepCounts(edgeH, 0, {{100, 10}});

    e.threshold = 100;  // 50 pixels darker than 100: exactly at the 5 % limit, accepted
    bin.FlatStatistics(flatH);
    ASSERT_EQ(r.mean, 175u);
    ASSERT_EQ(r.isVaried, 0);
    bin.FlatThresholds(flatH, edgeH);
    EXPECT_EQ(r.threshold, 100u);

    // An edge threshold within 16 of a light region's mean is not lent; with
    // no ancestor the region's own histogram decides.
    r.threshold = vrx::kNoThreshold;
    e.threshold = 170;
    vrx::RegionHistograms flatH2(1);
    bin.FlatStatistics(flatH2);
    bin.FlatThresholds(flatH2, edgeH);
    EXPECT_EQ(r.threshold, 180u) << "light region: first level where more than 50 pixels are counted";
    EXPECT_EQ(bin.mixedPage, 0);
}

// A region without edges or ancestors takes its threshold from its own
// histogram: scanning up from 0 (light) or down from 255 (dark) to the level
// where the misplaced share is exceeded; a negative share is exceeded at the
// first level scanned, even outside the region's levels.
TEST(RegionThresholds, OwnHistogramThresholdScansFromTheFarEnd) {
    struct Case {
        uint8_t many, few;  // the region's 100 pixels: 90 at `many`, 10 at `few`
        double misfitRatio;
        uint32_t expected;
    };
    const Case cases[] = {
        {190, 180, 0.05, 180},  // light: from 0 up, the 10 at 180 exceed 5
        {190, 180, 0.5, 190},   // light: more than 50 only once 190 is counted
        {60, 70, 0.05, 70},     // dark: from 255 down, the 10 at 70 exceed 5
        {60, 70, 0.5, 60},      // dark: more than 50 only once 60 is counted
        {190, 180, -0.1, 0},    // light, negative share: level 0
        {60, 70, -0.1, 255},    // dark, negative share: level 255
    };
    for (const Case& c : cases) {
        Bench b(100, 1);
        CVRX_HDbin2& bin = b.bin;
        bin.defaultThreshold = 128;
        bin.params.misfitRatio = c.misfitRatio;
        bin.params.flatVariance = 100000;  // uniform
        bin.params.mixedRatio = 0.5;
        for (int i = 0; i < 100; ++i) b.src[i] = i < 90 ? c.many : c.few;
        bin.flatRegions.push_back(Box(0, 0, 99, 0, 1));
        bin.flatRegions[0].index = 0;
        vrx::RegionHistograms edgeH(0), flatH(1);
        bin.FlatStatistics(flatH);
        bin.FlatThresholds(flatH, edgeH);
        EXPECT_EQ(bin.flatRegions[0].threshold, c.expected) << "pixels at " << int{c.many} << " ratio " << c.misfitRatio;
    }
}

TEST(SharedThresholds, PageConsensusIsTheLowestLeastMisfit) {
    Bench b(10, 10);
    CVRX_HDbin2& bin = b.bin;
    bin.defaultThreshold = 128;
    for (uint32_t i = 0; i < 3; ++i) {
        bin.flatRegions.push_back(Box(0, i, 9, i, 1));
        bin.flatRegions[i].index = i;
    }
    vrx::RegionHistograms tables(3);
    const uint32_t own[2] = {100, 140};
    for (uint32_t r = 0; r < 2; ++r) {
        bin.flatRegions[r].threshold = own[r];
        KeepDistanceTable(tables, r, own[r]);
    }
    bin.flatRegions[2].threshold = 250;
    bin.flatRegions[2].isSmall = 1;  // votes nothing here (its table is all 0) and keeps its own
    bin.SharedThresholdPage(tables);
    EXPECT_EQ(bin.flatRegions[0].threshold, 100u);
    EXPECT_EQ(bin.flatRegions[1].threshold, 100u);
    EXPECT_EQ(bin.flatRegions[2].threshold, 250u);

    // One counted region keeps its own threshold.
    bin.flatRegions[1].count = 0;
    bin.flatRegions[2].count = 0;
    bin.flatRegions[0].threshold = 77;
    bin.SharedThresholdPage(tables);
    EXPECT_EQ(bin.flatRegions[0].threshold, 77u);
}

// The vote against the tables written out level by level: h[t] = 0, the
// levels below t summed down towards 0 and those above t up towards 255,
// the tables summed entry by entry.  Histograms of every width, centres
// inside, below and above their spans.
TEST(SharedThresholds, PageVoteEqualsTheSumOfWrittenOutMisfitTables) {
    std::mt19937 random(20260101);
    for (int page = 0; page < 40; ++page) {
        Bench b(10, 10);
        CVRX_HDbin2& bin = b.bin;
        bin.mixedPage = 1;
        const uint32_t regions = 2 + random() % 6;
        vrx::RegionHistograms tables(regions);
        uint64_t vote[256] = {};
        for (uint32_t r = 0; r < regions; ++r) {
            bin.flatRegions.push_back(Box(0, r % 10, 9, r % 10, 1));
            bin.flatRegions[r].index = r;
            uint32_t h[256] = {};
            const uint32_t first = random() % 256, width = 1 + random() % (256 - first);
            for (uint32_t k = 0; k < width; ++k) h[first + k] = random() % 3 == 0 ? 0 : random() % 1000;
            const uint32_t t = random() % 256;
            bin.flatRegions[r].threshold = t;
            uint32_t scratch[256];
            std::copy(std::begin(h), std::end(h), scratch);
            tables.Keep(r, scratch);
            tables.SetMisfitCentre(r, t);
            h[t] = 0;
            for (uint32_t i = t; i-- > 0;) h[i] += h[i + 1];
            for (uint32_t i = t + 1; i < 256; ++i) h[i] += h[i - 1];
            for (uint32_t i = 0; i < 256; ++i) vote[i] += h[i];
        }
        const uint32_t expected = static_cast<uint32_t>(std::min_element(std::begin(vote), std::end(vote)) - vote);
        bin.SharedThresholdPage(tables);
        for (const Region& f : bin.flatRegions) ASSERT_EQ(f.threshold, expected) << "page " << page;
    }
}

TEST(SharedThresholds, TreeGroupsFlatRegionsBelowARoot) {
    Bench b(10, 10);
    CVRX_HDbin2& bin = b.bin;
    bin.edgeRegions.push_back(Box(0, 0, 9, 9, 0, false));  // root
    bin.edgeRegions.push_back(Box(1, 1, 8, 8, 0, false));  // two levels down
    for (uint32_t i = 0; i < 3; ++i) {
        bin.flatRegions.push_back(Box(i, i, 9 - i, 9 - i, 1));
        bin.flatRegions[i].index = i;
        bin.edgeRegions[i < 2 ? i : 1].index = i < 2 ? i : 1;
    }
    Region& root = bin.edgeRegions[0];
    Region& inner = bin.edgeRegions[1];
    Region &f0 = bin.flatRegions[0], &f1 = bin.flatRegions[1], &f2 = bin.flatRegions[2];
    root.children = {&f0};
    f0.parent = &root;
    f0.children = {&inner};
    inner.parent = &f0;
    inner.children = {&f1, &f2};
    f1.parent = f2.parent = &inner;
    vrx::RegionHistograms tables(3);
    const uint32_t own[3] = {90, 100, 200};
    for (uint32_t r = 0; r < 3; ++r) {
        bin.flatRegions[r].threshold = own[r];
        KeepDistanceTable(tables, r, own[r]);
    }
    bin.SharedThresholdTree(tables);
    for (const Region& f : bin.flatRegions) EXPECT_EQ(f.threshold, 100u) << "median of 90, 100, 200";
}

}  // namespace
