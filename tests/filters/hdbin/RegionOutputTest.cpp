// The walks of the regions' runs in arena order: the page order of the
// output (run nodes by number, each with its owner's levels) gives the bits
// of the region order, whoever marked the owners; the owner table follows
// lanes, marks and merges exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "filters/hdbin/CVRX_HDbin2.h"
#include "filters/hdbin/RunOwners.h"
#include "filters/hdbin/ToneTable.h"
#include "StageBench.h"
#include "EveryCpuLevel.h"

namespace {

using vrx::CVRX_HDbin2;
using vrx::RunOwners;
using vrx::RunSpan;
using vrx::RunSpanArena;
using vrx::RunSpanList;
using Region = CVRX_HDbin2::Region;

constexpr uint32_t kWidth = 203;  // not a multiple of 8 or 16: ragged row ends
constexpr uint32_t kHeight = 150;

// Paper with a gradient and noise, dark and light strokes, a textured block
// and specks: edge, flat and small regions of both kinds.
std::vector<uint8_t> DrawPage() {
    std::mt19937 rng(7);
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            page[y * kWidth + x] = static_cast<uint8_t>(150 + x / 4 + rng() % 9);
    auto fill = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, auto level) {
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x) page[y * kWidth + x] = static_cast<uint8_t>(level(x, y));
    };
    for (uint32_t i = 0; i < 12; ++i) {  // strokes and rings
        const uint32_t x = 6 + i * 15, y = 10 + (i % 3) * 9;
        fill(x, y, x + 2, y + 20, [](uint32_t, uint32_t) { return 40; });
        fill(x + 5, y, x + 11, y + 1, [](uint32_t, uint32_t) { return 60; });
        fill(x + 5, y + 8, x + 11, y + 9, [](uint32_t, uint32_t) { return 60; });
    }
    fill(20, 70, 120, 130, [](uint32_t x, uint32_t y) { return 30 + (x * 7 + y * 13) % 50; });  // dark block
    fill(40, 85, 100, 88, [](uint32_t, uint32_t) { return 220; });                             // light stroke in it
    fill(130, 60, 200, 140, [&](uint32_t, uint32_t) { return rng() % 256; });                  // texture
    for (uint32_t i = 0; i < 20; ++i) {  // specks
        const uint32_t x = rng() % (kWidth - 2), y = 40 + rng() % 20;
        fill(x, y, x + 1, y + 1, [](uint32_t, uint32_t) { return 20; });
    }
    return page;
}

// A filter object over `page` with the parameters of a production record,
// taken through labeling and the thresholds.
struct Thresholded {
    vrxtest::Bench b{kWidth, kHeight};
    std::vector<uint8_t>& dst = b.dst;
    CVRX_HDbin2& bin = b.bin;

    Thresholded(const std::vector<uint8_t>& page, uint32_t mode) {
        b.src = page;
        bin.srcPixels = b.src.data();
        bin.resolution = 300;
        vrx::HDbinParamRecord& p = bin.params;
        p.meanRadius = 2;
        p.varianceRadius = 2;
        p.edgeVariance = 300;
        p.minRegionSize = 40;
        p.edgeRatio = 0.05;
        p.flatVariance = 600;
        p.minChildArea = 100;
        p.misfitRatio = 0.05;
        p.defaultLevel = 128;
        p.mixedRatio = 0.3;
        p.whiteEdgeShift = 10;
        p.blackEdgeShift = 10;
        bin.curve = vrx::HDbinToneCurve{0, 0, 255, 255, 1.0, 0};
        vrx::BuildToneTable(bin.curve, bin.toneTable);
        bin.defaultThreshold = 128;
        bin.settings.ProcessMode = mode;
        std::memcpy(bin.flagImage.get(), page.data(), page.size());
        EXPECT_EQ(bin.LevelBackground(), vrx::kOk);
        bin.AdjustForCall();
        EXPECT_EQ(bin.FlagAndLabel(), vrx::kOk);
        bin.ThresholdRegions();
    }
    CVRX_HDbin2::RegionVector* Vectors(size_t i) {
        CVRX_HDbin2::RegionVector* v[4] = {&bin.edgeRegions, &bin.flatRegions, &bin.smallEdgeRegions,
                                           &bin.smallFlatRegions};
        return v[i];
    }
};

TEST(RegionOutput, RunsOfTheRegionsCoverEveryPixelOnce) {
    Thresholded t(DrawPage(), 0);
    std::vector<int> covered(static_cast<size_t>(kWidth) * kHeight, 0);
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_FALSE(t.Vectors(v)->empty()) << "every kind of region on the page: " << v;
        for (const Region& r : *t.Vectors(v))
            for (const RunSpan& run : r.runs)
                for (uint32_t x = run.left; x <= run.right; ++x) ++covered[run.row * kWidth + x];
    }
    for (size_t i = 0; i < covered.size(); ++i) ASSERT_EQ(covered[i], 1) << "pixel " << i;
}

// The same page written three ways: in page order with the owners the
// stages marked, in page order with every owner marked at the output, and
// region by region (the regions copied, each into an arena of its own).
TEST(RegionOutput, PageOrderWritesTheBitsOfTheRegionOrder) {
    const std::vector<uint8_t> page = DrawPage();
    vrxtest::ForEveryCpuLevel([&](vrx::CpuLevel) {
        for (uint32_t mode : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "process mode " << mode);
            Thresholded marked(page, mode);
            ASSERT_TRUE(marked.bin.runOwners.has_value()) << "labelled regions share one arena";
            Thresholded unmarked(page, mode);
            unmarked.bin.runOwners.reset();
            Thresholded byRegion(page, mode);
            for (size_t v = 0; v < 4; ++v) {
                CVRX_HDbin2::RegionVector copy = *byRegion.Vectors(v);
                byRegion.Vectors(v)->swap(copy);
            }
            byRegion.bin.runOwners.reset();

            marked.bin.WriteRegions();
            unmarked.bin.WriteRegions();
            byRegion.bin.WriteRegions();
            EXPECT_EQ(marked.dst, byRegion.dst);
            EXPECT_EQ(unmarked.dst, byRegion.dst);
            EXPECT_FALSE(marked.bin.runOwners.has_value()) << "given back with the regions";
        }
    });
}

// Eighty chains interleaved through one arena (more than the lanes walked in
// step), owners given by marks and by walks; merges of a marked and of an
// unmarked owner; owner numbers of both widths.
TEST(RunOwners, EveryNodeNamesTheRegionThatHoldsIt) {
    constexpr uint32_t kLists = 80;
    auto arena = std::make_shared<RunSpanArena>();
    std::vector<RunSpanList> lists;
    for (uint32_t k = 0; k < kLists; ++k) lists.emplace_back(arena);
    std::vector<uint32_t> listOf;  // by node number
    for (uint32_t row = 0; row < 30; ++row)
        for (uint32_t k = 0; k < kLists; ++k)
            if ((row + k) % (k % 4 + 1) == 0) {
                lists[k].push_back(RunSpan{k, k, row});
                listOf.push_back(k);
            }
    ASSERT_EQ(arena->Nodes(), listOf.size());

    // Owner numbers in 16 bits, and in 32 (numbers above 65535 in use) when
    // there are too many for that.
    for (uint32_t base : {0u, 65536u}) {
        SCOPED_TRACE(testing::Message() << "owners from " << base);
        RunOwners owners(*arena, base + kLists);
        for (uint32_t k = 0; k < kLists; k += 3) {  // marked on a walk of their own
            for (auto it = lists[k].begin(); it != lists[k].end(); ++it) owners.Mark(it.Number(), base + k);
            owners.Done(base + k);
        }
        for (uint32_t k = 0; k < kLists; ++k)
            if (!owners.IsDone(base + k) && k != 5) owners.Add(lists[k], base + k);
        owners.Merge(lists[3], base + 3, base + 7);  // marked: followed to 7
        owners.Merge(lists[5], base + 5, base + 8);  // never marked: marked as 8's
        owners.Merge(lists[7], base + 7, base + 9);  // 3 follows 7 to 9
        owners.Finish();

        auto holder = [](uint32_t k) { return k == 3 || k == 7 ? 9u : k == 5 ? 8u : k; };
        for (uint32_t n = 0; n < owners.Nodes(); ++n) {
            ASSERT_NE(owners.Of(n), RunOwners::kNoOwner) << "node " << n;
            EXPECT_EQ(owners.Holder(owners.Of(n)), base + holder(listOf[n])) << "node " << n;
        }
    }
}

}  // namespace
