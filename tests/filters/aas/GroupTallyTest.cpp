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

Row RandomRow(uint32_t seed, uint8_t highestCode) {
    std::mt19937 engine(seed);
    Row r;
    for (uint32_t x = 0; x < kWidth; ++x) {
        r.gray[x] = static_cast<uint8_t>(engine() % 256);
        // Runs of one code, as on a page.
        const uint8_t code = static_cast<uint8_t>((x / 7 + engine() % 2) % (highestCode + 1u));
        SetClassInRow(r.classes.data(), x, code);
    }
    return r;
}

TEST(GroupTally, GivesTheMeasureOfItsPixels) {
    struct Span {
        uint32_t left, right;
    };
    for (const Span s : {Span{0, kWidth - 1}, Span{1, 2}, Span{17, 250}, Span{300, 300}}) {
        const Row a = RandomRow(s.left + 1, kClassLastCode), b = RandomRow(s.right + 7, kClassLastCode);
        GroupTally tally;
        GroupMeasure expected;
        for (const Row* r : {&a, &b}) {
            tally.AddRow(r->gray.data(), r->classes.data(), s.left, s.right);
            ASSERT_TRUE(expected.AddRow(r->gray.data(), r->classes.data(), s.left, s.right, [](uint32_t) { return true; }));
        }
        GroupMeasure got;
        got.pixels = 12345;  // overwritten
        ASSERT_TRUE(tally.Into(got));
        EXPECT_EQ(got.pixels, expected.pixels) << s.left;
        EXPECT_EQ(got.lightPixels, expected.lightPixels);
        EXPECT_EQ(got.highPixels, expected.highPixels);
        EXPECT_EQ(got.mediumPixels, expected.mediumPixels);
        EXPECT_EQ(got.flatPixels, expected.flatPixels);
        for (uint32_t level = 0; level < kGrayLevels; ++level) {
            ASSERT_EQ(got.levels[level], expected.levels[level]) << level;
            ASSERT_EQ(got.light[level], expected.light[level]) << level;
        }
    }
}

TEST(GroupTally, ACodeAboveTheHighestClassFails) {
    for (const uint8_t code : {uint8_t{12}, uint8_t{15}}) {
        Row r = RandomRow(3, kClassLastCode);
        SetClassInRow(r.classes.data(), 40, code);
        GroupTally tally;
        tally.AddRow(r.gray.data(), r.classes.data(), 0, 39);
        GroupMeasure m;
        EXPECT_TRUE(tally.Into(m)) << "the pixel is not counted";
        tally.AddRow(r.gray.data(), r.classes.data(), 40, 40);
        EXPECT_FALSE(tally.Into(m)) << int{code};
    }
}

}  // namespace
