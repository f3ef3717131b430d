// The small-component finder against the labeling's LabelSmall on random
// 1-bit pages: the same components, classes, counts and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "EveryCpuLevel.h"
#include "LabelingImages.h"
#include "toolkit/labeling/SmallComponentFinder.h"
#include "toolkit/labeling/TResultVector.h"

namespace {

using vrx::CLabeling;
using vrx::RunSpan;
using vrx::SmallComponentFinder;
using vrx::test::BitPage;

// A component as both sides report it, runs in (row, left) order.
struct Component {
    uint32_t value = 0, count = 0;
    std::vector<RunSpan> runs;
};

bool RunBefore(const RunSpan& a, const RunSpan& b) { return std::tie(a.row, a.left) < std::tie(b.row, b.left); }

bool ComponentBefore(const Component& a, const Component& b) {
    return RunBefore(a.runs.front(), b.runs.front());
}

void Normalise(std::vector<Component>& components) {
    for (Component& c : components) std::sort(c.runs.begin(), c.runs.end(), RunBefore);
    std::sort(components.begin(), components.end(), ComponentBefore);
}

class Collector : public vrx::SmallComponentSink {
public:
    void Take(uint32_t value, uint32_t count, const RunSpan* runs, size_t runCount) override {
        found.push_back(Component{value, count, std::vector<RunSpan>(runs, runs + runCount)});
    }
    std::vector<Component> found;
};

bool Selects(uint32_t classes, uint32_t value) {
    return (classes & (value == 1 ? CLabeling::kClassOne : CLabeling::kClassZero)) != 0;
}

// What LabelSmall delivers of the selected classes.
std::vector<Component> Expected(const BitPage& page, uint32_t maxCount, uint32_t classes) {
    vrx::ResultVector out;
    EXPECT_TRUE(page.Labeling().LabelSmall(&out, false, maxCount, nullptr));
    std::vector<Component> expected;
    for (const auto& frame : out) {
        if (!Selects(classes, frame.value)) continue;
        expected.push_back(Component{frame.value, frame.count, {}});
        for (const RunSpan& run : frame.runs) expected.back().runs.push_back(run);
    }
    Normalise(expected);
    return expected;
}

void ExpectSame(const std::vector<Component>& found, const std::vector<Component>& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (size_t k = 0; k < found.size(); ++k) {
        EXPECT_EQ(found[k].value, expected[k].value) << "component " << k;
        EXPECT_EQ(found[k].count, expected[k].count) << "component " << k;
        EXPECT_EQ(found[k].runs, expected[k].runs) << "component " << k;
    }
}

// A random picture: noise of a random density, sometimes with blocks of
// either colour from one pixel to a few dozen, so that components of every
// size around the limit occur.
std::vector<std::string> RandomPicture(std::mt19937& random, uint32_t width, uint32_t height) {
    const uint32_t density = random() % 101;
    std::vector<std::string> picture(height, std::string(width, '.'));
    for (auto& row : picture)
        for (char& p : row) p = random() % 100 < density ? '#' : '.';
    const uint32_t blocks = random() % 3 == 0 ? random() % 40 : 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint32_t w = 1 + random() % 8, h = 1 + random() % 8;
        const uint32_t x0 = random() % width, y0 = random() % height;
        const char ink = random() % 2 ? '#' : '.';
        for (uint32_t y = y0; y < std::min(height, y0 + h); ++y)
            for (uint32_t x = x0; x < std::min(width, x0 + w); ++x) picture[y][x] = ink;
    }
    return picture;
}

TEST(SmallComponentFinder, SameComponentsAsLabelSmallOnRandomPages) {
    const uint32_t widths[] = {1, 2, 7, 8, 9, 31, 63, 64, 65, 127, 150};
    const uint32_t largeLimits[] = {64, 65, 200, 5000, UINT32_MAX};
    vrxtest::ForEveryCpuLevel([&](vrx::CpuLevel) {
        std::mt19937 random(1607);
        for (int trial = 0; trial < 1000; ++trial) {
            const uint32_t width = trial % 2 == 0 ? widths[random() % 11] : 1 + random() % 140;
            const uint32_t height = trial % 7 == 0 ? 1 + random() % 2 : 1 + random() % 90;
            BitPage page(RandomPicture(random, width, height), random() % 2 == 1, random() % 3);
            // Bits after each row's last pixel are never part of the image.
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = width; x < page.stride * 8; ++x) page.Set(x, y, random() % 2);
            const uint32_t maxCount = trial % 10 == 9 ? largeLimits[random() % 5] : static_cast<uint32_t>(trial % 51);
            const uint32_t classes = random() % 4;
            SCOPED_TRACE(testing::Message() << "trial " << trial << " " << width << "x" << height << " limit "
                                            << maxCount << " classes " << classes);
            Collector sink;
            ASSERT_TRUE(SmallComponentFinder(width, height, page.stride, page.bytes.data()).Find(&sink, maxCount, classes));
            Normalise(sink.found);
            ExpectSame(sink.found, Expected(page, maxCount, classes));
        }
    });
}

TEST(SmallComponentFinder, ComponentReachingTheRingsLastRow) {
    // A dark column of `limit` pixels ends in the last row a search may
    // visit; one pixel more reaches the row below it and is large.  Both
    // start in row 1, so the ring wraps while the search is under way; the
    // limits reach both the windowed search and the one over runs.
    for (uint32_t limit : {1u, 2u, 5u, 12u, 31u, 32u, 40u, 64u}) {
        for (uint32_t length : {limit, limit + 1}) {
            std::vector<std::string> picture(limit + 4, std::string(5, '.'));
            for (uint32_t y = 1; y <= length; ++y) picture[y][2 + (y % 2)] = '#';  // zigzag, diagonal links
            const BitPage page(picture, false, 1);
            Collector sink;
            ASSERT_TRUE(SmallComponentFinder(page.width, page.height, page.stride, page.bytes.data())
                            .Find(&sink, limit, CLabeling::kClassOne));
            Normalise(sink.found);
            ExpectSame(sink.found, Expected(page, limit, CLabeling::kClassOne));
            EXPECT_EQ(sink.found.size(), length == limit ? 1u : 0u) << "limit " << limit << " length " << length;
        }
    }
}

TEST(SmallComponentFinder, RefusesWhatTheLabelingRefuses) {
    const std::vector<uint8_t> bytes(16, 0);
    Collector sink;
    EXPECT_FALSE(SmallComponentFinder(0, 1, 1, bytes.data()).Find(&sink, 4, CLabeling::kBothClasses));
    EXPECT_FALSE(SmallComponentFinder(1, 0, 1, bytes.data()).Find(&sink, 4, CLabeling::kBothClasses));
    EXPECT_FALSE(SmallComponentFinder(vrx::kMaxLabelWidth + 1, 1, 8193, bytes.data()).Find(&sink, 4, CLabeling::kClassOne));
    EXPECT_FALSE(SmallComponentFinder(8, 1, 1, nullptr).Find(&sink, 0, 0));
    EXPECT_TRUE(sink.found.empty());
}

}  // namespace
