// The row sweep of core boxes against the rule it implements: each pixel
// belongs to the last box in list order that covers it.  Random boxes on a
// small page (overlaps, shared first rows, gaps between rows, empty boxes)
// are swept for several ranges of groups and compared pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "filters/aas/CoreBox.h"
#include "filters/aas/CoreOwnerRows.h"

namespace {

using vrx::CoreOwnerRows;
using vrx::RegionRecord;

constexpr uint32_t kWidth = 61;
constexpr uint32_t kHeight = 47;

std::vector<RegionRecord> RandomCores(uint32_t seed, uint32_t count, uint32_t groups) {
    std::mt19937 engine(seed);
    auto random = [&engine] { return static_cast<uint32_t>(engine()); };
    std::vector<RegionRecord> cores;
    for (uint32_t i = 0; i < count; ++i) {
        RegionRecord c;
        c.left = random() % kWidth;
        c.top = random() % kHeight;
        c.right = std::min(kWidth - 1, c.left + random() % 20);
        c.bottom = std::min(kHeight - 1, c.top + random() % 9);
        c.group = 1 + random() % groups;
        if (i % 7 == 3) c = vrx::EmptyBox(c.group);
        if (i % 5 == 1 && i > 0) c.top = cores[i - 1].top;  // starts on the row of the one before
        if (c.top > c.bottom) c.bottom = c.top;
        cores.push_back(c);
    }
    return cores;
}

// The group of the last core covering each pixel, 0 where none does.
std::vector<uint32_t> Owners(const std::vector<RegionRecord>& cores) {
    std::vector<uint32_t> owner(kWidth * kHeight, 0);
    for (const RegionRecord& c : cores) {
        if (vrx::BoxEmpty(c)) continue;
        for (uint32_t y = c.top; y <= c.bottom; ++y)
            for (uint32_t x = c.left; x <= c.right; ++x) owner[y * kWidth + x] = c.group;
    }
    return owner;
}

TEST(CoreOwnerRows, EveryPixelGoesToTheLastCoreCoveringItOnceInRowOrder) {
    struct Case {
        uint32_t seed, count, groups, first, end;
    };
    const Case cases[] = {
        {1, 40, 9, 1, 10},  // every group
        {2, 40, 9, 3, 6},   // a batch in the middle
        {3, 12, 3, 1, 2},   // sparse: rows without any core
        {4, 80, 40, 39, 41},
        {5, 1, 1, 1, 2},
    };
    for (const Case& c : cases) {
        const std::vector<RegionRecord> cores = RandomCores(c.seed, c.count, c.groups);
        const std::vector<uint32_t> expected = Owners(cores);
        std::vector<uint32_t> scratch(CoreOwnerRows::ScratchEntries(kWidth, c.count));
        CoreOwnerRows sweep(scratch.data(), kWidth, cores.data(), c.count);
        for (int pass = 0; pass < 2; ++pass) {  // the sweep can be run again
            std::vector<uint32_t> got(kWidth * kHeight, 0);
            uint64_t lastStart = 0;
            bool ordered = true;
            ASSERT_TRUE(sweep.ForEachRun(c.first, c.end, [&](uint32_t y, uint32_t left, uint32_t right, uint32_t g) {
                const uint64_t start = static_cast<uint64_t>(y) * kWidth + left;
                ordered = ordered && (start >= lastStart) && left <= right && right < kWidth;
                lastStart = start + (right - left) + 1;
                for (uint32_t x = left; x <= right; ++x) got[y * kWidth + x] += g;
                return true;
            }));
            EXPECT_TRUE(ordered) << "seed " << c.seed;
            for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
                const uint32_t owner = expected[i] >= c.first && expected[i] < c.end ? expected[i] : 0;
                ASSERT_EQ(got[i], owner) << "seed " << c.seed << " pass " << pass << " pixel " << i % kWidth << ","
                                         << i / kWidth;
            }
        }
    }
}

TEST(CoreOwnerRows, StopsAtTheFirstRefusedRun) {
    const std::vector<RegionRecord> cores = RandomCores(6, 30, 5);
    std::vector<uint32_t> scratch(CoreOwnerRows::ScratchEntries(kWidth, 30));
    CoreOwnerRows sweep(scratch.data(), kWidth, cores.data(), 30);
    uint32_t runs = 0;
    EXPECT_FALSE(sweep.ForEachRun(1, 6, [&](uint32_t, uint32_t, uint32_t, uint32_t) { return ++runs < 3; }));
    EXPECT_EQ(runs, 3u);
    // A stopped sweep leaves its owner row clear for the next.
    uint32_t pixels = 0;
    EXPECT_TRUE(sweep.ForEachRun(1, 6, [&](uint32_t, uint32_t left, uint32_t right, uint32_t) {
        pixels += right - left + 1;
        return true;
    }));
    const std::vector<uint32_t> owners = Owners(cores);
    EXPECT_EQ(pixels, owners.size() - static_cast<size_t>(std::count(owners.begin(), owners.end(), 0u)));
}

}  // namespace
