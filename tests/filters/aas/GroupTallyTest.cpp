// The tally of a group's pixels against the measure counted pixel by pixel:
// rows of every class code and level, taken from odd and even ends.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "filters/aas/GroupTally.h"

namespace {

using namespace vrx;

constexpr uint32_t kWidth = 301;

struct Row {
    std::vector<uint8_t> gray = std::vector<uint8_t>(kWidth);
    std::vector<uint8_t> classes = std::vector<uint8_t>(ClassMapRowBytes(kWidth));
};

Row RandomRow(uint32_t seed) {
    std::mt19937 engine(seed);
    Row r;
    for (uint32_t x = 0; x < kWidth; ++x) {
        r.gray[x] = static_cast<uint8_t>(engine() % 256);
        // Runs of one code, as on a page.
        const uint8_t code = static_cast<uint8_t>((x / 7 + engine() % 2) % (kClassLastCode + 1u));
        SetClassInRow(r.classes.data(), x, code);
    }
    return r;
}

TEST(GroupTally, GivesTheMeasureOfItsPixels) {
    struct Span {
        uint32_t left, right;
    };
    for (const Span s : {Span{0, kWidth - 1}, Span{1, 2}, Span{2, 2}, Span{17, 250}, Span{300, 300}}) {
        const Row a = RandomRow(s.left + 1), b = RandomRow(s.right + 7);
        GroupTally tally;
        GroupMeasure expected;
        for (const Row* r : {&a, &b}) {
            tally.AddRow(r->gray.data(), r->classes.data(), s.left, s.right);
            for (uint32_t x = s.left; x <= s.right; ++x)
                ASSERT_TRUE(expected.Add(ClassInRow(r->classes.data(), x), r->gray[x]));
        }
        GroupMeasure got;
        got.pixels = 12345;  // overwritten
        ASSERT_TRUE(tally.Into(got));
        EXPECT_EQ(got.pixels, expected.pixels) << s.left;
        EXPECT_EQ(got.lightPixels, expected.lightPixels) << s.left;
        EXPECT_EQ(got.highPixels, expected.highPixels) << s.left;
        EXPECT_EQ(got.mediumPixels, expected.mediumPixels) << s.left;
        EXPECT_EQ(got.flatPixels, expected.flatPixels) << s.left;
        for (uint32_t v = 0; v < kGrayLevels; ++v) {
            ASSERT_EQ(got.levels[v], expected.levels[v]) << v;
            ASSERT_EQ(got.light[v], expected.light[v]) << v;
        }
    }
}

// Each code alone against the class sets it belongs to, on a row long
// enough to move the register counts more than once; codes above the
// highest class fail the tally.
TEST(GroupTally, EachCodeCountsForItsSets) {
    constexpr uint32_t kLong = 3 * 65535 + 11;
    const std::vector<uint8_t> gray(kLong, 77);
    for (uint32_t c = 0; c < 16; ++c) {
        const uint8_t code = static_cast<uint8_t>(c);
        std::vector<uint8_t> classes(ClassMapRowBytes(kLong), static_cast<uint8_t>(code << 4 | code));
        GroupTally tally;
        tally.AddRow(gray.data(), classes.data(), 1, kLong - 1);
        GroupMeasure m;
        if (!IsKnownClass(code)) {
            EXPECT_FALSE(tally.Into(m)) << "code " << c;
            continue;
        }
        ASSERT_TRUE(tally.Into(m));
        const uint8_t sets = SetsOf(code);
        const uint32_t all = kLong - 1;
        const uint32_t counted = code == kClassCleared ? 0 : all;
        EXPECT_EQ(m.pixels, counted) << "code " << c;
        EXPECT_EQ(m.levels[77], counted);
        EXPECT_EQ(m.lightPixels, (sets & kSetLight) ? all : 0u) << "code " << c;
        EXPECT_EQ(m.light[77], m.lightPixels);
        EXPECT_EQ(m.highPixels, (sets & kSetHigh) ? all : 0u) << "code " << c;
        EXPECT_EQ(m.mediumPixels, (sets & kSetMedium) ? all : 0u) << "code " << c;
        EXPECT_EQ(m.flatPixels, (sets & kSetFlat) ? all : 0u) << "code " << c;
    }
}

}  // namespace
