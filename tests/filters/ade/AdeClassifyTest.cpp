// Window statistics and detail classification of the ADE filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "AdeStageFixture.h"
#include "filters/ade/AdeWindowStats.h"
#include "filters/ade/CVRX_ADE.h"

namespace {

using namespace vrx;
using vrxtest::DescOf;
using vrxtest::TestPage;

// Sum and n^4-scaled variance of the n x n window at (x, y), positions
// outside the plane clamped row and column independently.
void WindowByDefinition(const std::vector<uint8_t>& plane, int w, int h, int x, int y, int n, uint32_t& sum,
                        uint32_t& variance) {
    uint64_t s = 0, q = 0;
    for (int dy = -n / 2; dy <= n / 2; ++dy)
        for (int dx = -n / 2; dx <= n / 2; ++dx) {
            const uint64_t v = plane[static_cast<size_t>(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)];
            s += v;
            q += v * v;
        }
    sum = static_cast<uint32_t>(s);
    variance = static_cast<uint32_t>(static_cast<uint64_t>(n) * n * q - s * s);
}

// Checks every statistic of every pixel of `plane` against the definition.
void ExpectStatsByDefinition(const std::vector<uint8_t>& plane, int w, int h) {
    AdeWindowStats stats;
    ASSERT_TRUE(stats.Allocate(plane.data(), w, h));
    for (int y = 0; y < h; ++y) {
        stats.ComputeRow(y);
        for (int x = 0; x < w; ++x) {
            uint32_t sum = 0, variance = 0;
            WindowByDefinition(plane, w, h, x, y, 3, sum, variance);
            ASSERT_EQ(stats.Sum3()[x], sum) << w << "x" << h << " at " << x << "," << y;
            ASSERT_EQ(stats.Variance3()[x], variance) << w << "x" << h << " at " << x << "," << y;
            for (const uint32_t half : {2u, 3u}) {
                uint32_t got = 0, gotVariance = 0;
                stats.Window(half, x, got, gotVariance);
                WindowByDefinition(plane, w, h, x, y, 2 * half + 1, sum, variance);
                ASSERT_EQ(got, sum) << w << "x" << h << " at " << x << "," << y << " half " << half;
                ASSERT_EQ(gotVariance, variance) << w << "x" << h << " at " << x << "," << y << " half " << half;
            }
        }
    }
}

TEST(AdeWindowStatsTest, MatchesTheWindowDefinitionOnPagesOfEveryShape) {
    std::mt19937 random(7);
    const std::pair<int, int> shapes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {5, 6}, {13, 8}, {8, 13}};
    for (const auto& [w, h] : shapes) {
        std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
        for (uint8_t& v : plane) v = random() % 2 ? 255 : static_cast<uint8_t>(random());
        ExpectStatsByDefinition(plane, w, h);
    }
}

TEST(AdeWindowStatsTest, LargestWindowsStayExact) {
    // Alternating 0 / 255 gives near-maximal variance in every window, and a
    // wide page makes the prefix sums wrap.
    const int w = 3000, h = 60;
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
    for (int i = 0; i < w * h; ++i) plane[i] = (i % 2) ? 255 : 0;
    ExpectStatsByDefinition(plane, w, h);
}

class AdeClassification : public vrxtest::AdeStageTest {
protected:
    Result Classify(TestPage& src) {
        const Result planes = MakePlanes(src);
        return planes != kOk ? planes : AdeTestPeer::Classify(ade);
    }
    int Flag(uint32_t x, uint32_t y) { return AdeTestPeer::Flag(ade, x, y); }
};

TEST_F(AdeClassification, VerticalBlackLineOnWhite) {
    TestPage page(9, 12, 8, 255);
    for (uint32_t y = 0; y < page.height; ++y) page.Gray(4, y) = 0;
    ASSERT_EQ(Classify(page), kOk);
    for (uint32_t y = 0; y < page.height; ++y) {
        EXPECT_EQ(Flag(4, y), kNeutralDetail) << "line pixel darker than every window mean, row " << y;
        EXPECT_EQ(Flag(3, y), kBackground) << "beside the line: A = -765, A' = 0";
        EXPECT_EQ(Flag(5, y), kBackground);
        EXPECT_EQ(Flag(2, y), kBackground) << "two columns away the 3x3 window is flat";
        EXPECT_EQ(Flag(0, y), kBackground);
    }
}

TEST_F(AdeClassification, PixelDarkerOnlyThanItsNearMeanFallsThroughToTheLineTests) {
    // Centre 100 in a ring of 200, the rest 0: darker than the 3x3 mean but
    // not the 7x7 mean.  Both line tests see A = 200 and B = 200.
    TestPage page(7, 7, 8, 0);
    for (uint32_t y = 2; y <= 4; ++y)
        for (uint32_t x = 2; x <= 4; ++x) page.Gray(x, y) = 200;
    page.Gray(3, 3) = 100;
    ASSERT_EQ(Classify(page), kOk);
    EXPECT_EQ(Flag(3, 3), kNeutralDetail);

    AdeTestPeer::Param(ade).alongLineMax = 199;
    ASSERT_EQ(Classify(page), kOk);
    EXPECT_EQ(Flag(3, 3), kBackground) << "B above the along-line bound";

    AdeTestPeer::Param(ade).alongLineMax = 200;
    AdeTestPeer::Param(ade).lineThreshold = 201;
    ASSERT_EQ(Classify(page), kOk);
    EXPECT_EQ(Flag(3, 3), kBackground) << "A below the line threshold";
}

TEST_F(AdeClassification, OneRowPageSeesItsOwnRowAboveAndBelow) {
    // On one row B = 0 and the horizontal contrast A' = 0.  With the
    // along-line bounds at 0 only the vertical test can pass, on
    // A = 3 * (L + R - 2C).
    TestPage page(12, 1, 8, 0);
    const uint8_t values[12] = {0, 0, 0, 0, 200, 150, 200, 0, 0, 0, 0, 0};
    for (uint32_t x = 0; x < 12; ++x) page.Gray(x, 0) = values[x];
    ADEParamRecord& p = AdeTestPeer::Param(ade);
    p.alongLineMin = 0;
    p.alongLineMax = 0;
    p.lineThreshold = 300;  // A at x = 5 is 3 * (200 + 200 - 300) = 300
    ASSERT_EQ(Classify(page), kOk);
    EXPECT_EQ(Flag(5, 0), kNeutralDetail);
    p.lineThreshold = 301;
    ASSERT_EQ(Classify(page), kOk);
    EXPECT_EQ(Flag(5, 0), kBackground);
}

TEST_F(AdeClassification, NegativeThresholdIsAHugeUnsignedLimit) {
    TestPage page(9, 12, 8, 255);
    for (uint32_t y = 0; y < page.height; ++y) page.Gray(4, y) = 0;
    AdeTestPeer::Param(ade).varianceThreshold = -1;  // 81 * 0xFFFFFFFF wraps to 2^32 - 81
    ASSERT_EQ(Classify(page), kOk);
    EXPECT_EQ(Flag(4, 5), kBackground);
}

TEST_F(AdeClassification, ColourPageTellsNeutralFromColouredDetail) {
    TestPage page(9, 9, 24);
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 9; ++x) page.SetColour(x, y, 255, 255, 255);
    for (uint32_t y = 0; y < 9; ++y) {
        page.SetColour(2, y, 200, 30, 30);  // red: Cr = 136
        page.SetColour(6, y, 60, 60, 60);   // gray: Cb = Cr = 0
    }
    ASSERT_EQ(Classify(page), kOk);
    EXPECT_EQ(Flag(2, 4), kColouredDetail);
    EXPECT_EQ(Flag(6, 4), kNeutralDetail);
    EXPECT_EQ(Flag(4, 4), kBackground);
}

TEST_F(AdeClassification, FlatPageHasNoDetail) {
    TestPage page(11, 5, 8, 90);
    ASSERT_EQ(Classify(page), kOk);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 11; ++x) EXPECT_EQ(Flag(x, y), kBackground);
}

}  // namespace
