// The base object: class-map nibbles, the region list's growth and failed
// growth, page set-up and release.
#include <gtest/gtest.h>

#include <vector>

#include "filters/base/CVRX_Base.h"
#include "platform/AllocationFault.h"

namespace vrx {
namespace {

// Checks the base object's building blocks on their own: class codes packed two to a byte, the
// growing region list, the closed region rectangles, and the page set-up and release that tie them
// together. No pixels are analysed; the tests fill the fields by hand and read them back.
// Allocation failure is switched on through a counter shared with the platform code, so a test
// that arms it must also disarm it.
TEST(BaseClassMap, NibblesOfOddWidthRowsAreIndependent) {
    constexpr uint32_t kWidth = 5;
    ASSERT_EQ(ClassMapRowBytes(kWidth), 3u);
    ASSERT_EQ(ClassMapRowBytes(4), 2u);
    std::vector<uint8_t> row(ClassMapRowBytes(kWidth), 0);
    const uint8_t codes[kWidth] = {11, 6, 0, 7, 5};
    for (uint32_t x = 0; x < kWidth; ++x) SetClassInRow(row.data(), x, codes[x]);
    EXPECT_EQ(row, (std::vector<uint8_t>{0xB6, 0x07, 0x50}));
    SetClassInRow(row.data(), 1, kClassCleared);  // keeps the even neighbour
    SetClassInRow(row.data(), 4, kClassFirstDetailed);
    EXPECT_EQ(row, (std::vector<uint8_t>{0xB0, 0x07, 0x60}));
    for (uint32_t x : {0u, 3u}) EXPECT_EQ(ClassInRow(row.data(), x), codes[x]);
}

// Each field follows from the index, so a lost or misplaced record shows up by its values. Box(1)
// covers columns 1 to 4 and rows 2 to 3, as the edges are inclusive.
RegionRecord Box(uint32_t i) {
    RegionRecord r;
    r.left = i;
    r.top = 2 * i;
    r.right = i + 3;
    r.bottom = 2 * i + 1;
    return r;
}

TEST(BaseRegionList, FailedGrowthKeepsEveryEarlierRecord) {
    RegionList list;
    uint32_t appended = 0;
    // Fill past the first two growths, then refuse the next one.
    while (appended < 32) ASSERT_TRUE(list.Append(Box(appended++)));
    // 1 refuses the very next allocation, the one this append needs to grow; 0 switches the fault
    // off again before the retry.
    platform::FailNthAllocation(1);
    EXPECT_FALSE(list.Append(Box(appended)));
    platform::FailNthAllocation(0);
    // The refused append must leave both the count and the old storage in place, and the same
    // record must then fit as number 33.
    ASSERT_EQ(list.size(), 32u);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(list[i].top, 2 * i) << i;
    ASSERT_TRUE(list.Append(Box(appended)));
    EXPECT_EQ(list.size(), 33u);
    EXPECT_EQ(list[32].left, 32u);
    list.Release();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.data(), nullptr);
}

TEST(BaseRegionRecord, ContainmentAndIntersectionAreClosed) {
    RegionRecord a;
    a.left = 2, a.top = 2, a.right = 5, a.bottom = 4;
    RegionRecord b = a;
    // Edges belong to the rectangle, so one common column is enough to intersect, while c,
    // starting one row below a's last, does not touch it.
    b.left = 5, b.right = 9;  // shares column 5
    RegionRecord c = a;
    c.top = 5, c.bottom = 6;  // the row below
    EXPECT_TRUE(a.Intersects(b));
    EXPECT_TRUE(b.Intersects(a));
    EXPECT_FALSE(a.Intersects(c));
    EXPECT_TRUE(a.Contains(5, 4));
    EXPECT_FALSE(a.Contains(6, 4));
    EXPECT_FALSE(a.Contains(2, 1));
}

TEST(BaseObject, FreshObjectHoldsNothing) {
    CVRX_Base base;
    EXPECT_EQ(base.classMap.get(), nullptr);
    EXPECT_EQ(base.regionCount(), 0u);
    EXPECT_EQ(base.keptCount, 0u);
    EXPECT_EQ(base.nextGroupLabel, 0u);
    EXPECT_EQ(base.inRegion, nullptr);
    EXPECT_EQ(base.stepOps, nullptr);
    base.ReleasePageBuffers();  // releasing nothing is harmless
}

TEST(BaseObject, PageSetUpAndRelease) {
    CVRX_Base base;
    // 5 rows of 8 and of 2 bytes. Both row lengths are one byte more than 7 pixels need, so a
    // length worked out from the width would be noticed.
    std::vector<uint8_t> src(40), dst(10);
    PageView page;
    page.src = {7, 5, 8, 8};
    page.dst = {7, 5, 2, 1};
    base.SetPage(page, src.data(), dst.data());
    EXPECT_EQ(base.width, 7u);
    EXPECT_EQ(base.height, 5u);
    EXPECT_EQ(base.srcRowBytes, 8u);
    EXPECT_EQ(base.dstRowBytes, 2u);
    EXPECT_EQ(base.srcBitCount, 8);
    EXPECT_EQ(base.dstBitCount, 1);
    EXPECT_EQ(base.srcPixels, src.data());
    EXPECT_EQ(base.dstPixels, dst.data());

    // 7 pixels take 4 bytes of class map a row, times 5 rows. Buffers, list and counters are all
    // filled first so that the release has something to clear.
    ASSERT_TRUE(base.classMap.Allocate(20));
    ASSERT_TRUE(base.keptRegions.Allocate(2));
    ASSERT_TRUE(base.regions.Append(Box(1)));
    base.keptCount = 2;
    base.nextGroupLabel = 3;
    base.ReleasePageBuffers();
    EXPECT_FALSE(base.classMap);
    EXPECT_FALSE(base.keptRegions);
    EXPECT_EQ(base.regionCount(), 0u);
    EXPECT_EQ(base.keptCount, 0u);
    EXPECT_EQ(base.nextGroupLabel, 0u);
}

}  // namespace
}  // namespace vrx
