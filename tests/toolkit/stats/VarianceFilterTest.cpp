// Variance filters: byte-for-byte agreement with a direct per-pixel model on
// random pages, the documented examples (weighted minimum, border pixels,
// negative shifts), uniform and one-row pages, and failing allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "EveryCpuLevel.h"
#include "platform/AllocationFault.h"
#include "toolkit/stats/CFilterVarianceBin.h"
#include "toolkit/stats/CFilterVarianceFlag.h"

namespace {

using namespace vrx;

// A page of bytes with an optional row stride larger than its width.
struct Page {
    uint32_t width, height, stride;
    std::vector<uint8_t> bytes;
    Page(uint32_t w, uint32_t h, uint32_t s, uint8_t fill) : width(w), height(h), stride(s), bytes(s * h, fill) {}
    uint8_t& at(uint32_t x, uint32_t y) { return bytes[y * stride + x]; }
    uint32_t Clamped(int64_t x, int64_t y) const {
        x = std::clamp<int64_t>(x, 0, width - 1);
        y = std::clamp<int64_t>(y, 0, height - 1);
        return bytes[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
    }
    // Window sums over the (2r+1)^2 window, border pixels replicated.
    void Sums(uint32_t x, uint32_t y, uint32_t r, uint32_t& sum, uint32_t& sumSq) const {
        sum = sumSq = 0;
        for (int64_t dy = -int64_t{r}; dy <= int64_t{r}; ++dy)
            for (int64_t dx = -int64_t{r}; dx <= int64_t{r}; ++dx) {
                const uint32_t p = Clamped(int64_t{x} + dx, int64_t{y} + dy);
                sum += p;
                sumSq += p * p;
            }
    }
};

struct Settings {
    uint32_t meanRadius, varianceRadius, limit;
};

bool ModelBusy(const Page& source, uint32_t x, uint32_t y, const Settings& s) {
    uint32_t sum, sumSq;
    source.Sums(x, y, s.varianceRadius, sum, sumSq);
    const uint32_t n = (2 * s.varianceRadius + 1) * (2 * s.varianceRadius + 1);
    return n * sumSq - sum * sum >= s.limit * n * n;
}

uint32_t ModelMeanSum(const Page& source, uint32_t x, uint32_t y, const Settings& s) {
    uint32_t sum, sumSq;
    source.Sums(x, y, s.meanRadius, sum, sumSq);
    return sum;
}

uint8_t ModelExtremesFlag(const Page& source, const Page& reference, uint32_t x, uint32_t y, const Settings& s) {
    if (!ModelBusy(source, x, y, s)) return kFlagFlat;
    static const int32_t kWeight[4] = {64, 65, 67, 69};
    const int32_t g = reference.Clamped(x, y);
    int32_t hi = 255, lo = 0;
    if (x >= 3 && x + 3 < reference.width && y >= 3 && y + 3 < reference.height) {
        hi = 0;
        lo = 255;
        for (int32_t dy = -3; dy <= 3; ++dy)
            for (int32_t dx = -3; dx <= 3; ++dx) {
                const int32_t p = static_cast<int32_t>(reference.Clamped(int64_t{x} + dx, int64_t{y} + dy));
                hi = std::max(hi, p);
                lo = std::min(lo, p * kWeight[std::abs(dy)] * kWeight[std::abs(dx)] / 4096);
            }
    }
    return hi - g > g - lo ? kFlagDark : kFlagLight;
}

std::vector<uint8_t> ModelBinarize(const Page& source, const Settings& s, uint32_t dstStride, int16_t threshold,
                                   uint16_t blackShift, uint16_t whiteShift) {
    std::vector<uint8_t> out(dstStride * source.height, 0xA5);
    const uint32_t nm = (2 * s.meanRadius + 1) * (2 * s.meanRadius + 1);
    for (uint32_t y = 0; y < source.height; ++y) {
        for (uint32_t x = 0; x < (source.width + 7) / 8 * 8; ++x) {
            uint8_t& byte = out[y * dstStride + x / 8];
            if (x % 8 == 0) byte = 0;
            if (x >= source.width) continue;
            const uint32_t g = source.Clamped(x, y);
            uint16_t v = static_cast<uint16_t>(g);
            if (ModelBusy(source, x, y, s))
                v = g * nm > ModelMeanSum(source, x, y, s) ? static_cast<uint16_t>(g + whiteShift)
                                                           : static_cast<uint16_t>(g - blackShift);
            if (static_cast<int16_t>(v) >= threshold) byte |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return out;
}

// Random text-like page: background with dark blobs and noise.
Page RandomPage(std::mt19937& random, uint32_t width, uint32_t height, uint32_t stride) {
    Page page(width, height, stride, 0);
    for (uint8_t& b : page.bytes) b = static_cast<uint8_t>(200 + random() % 40);
    for (uint32_t k = 0; k < width * height / 20; ++k)
        page.at(random() % width, random() % height) = static_cast<uint8_t>(random() % 120);
    return page;
}

// At every processor level the machine offers, on widths up to a few vector
// lengths with every length of tail.
TEST(VarianceFilter, AllThreeOperationsMatchTheDirectModelOnRandomPages) {
    vrxtest::ForEveryCpuLevel([](CpuLevel) {
        std::mt19937 random(11);
        // Radius 10 is the largest with a loop of its own, 12 takes the general one.
        const Settings settings[] = {{3, 3, 30}, {1, 2, 100}, {4, 1, 10},   {0, 0, 0},
                                     {2, 5, 400}, {1, 10, 200}, {2, 12, 50}};
        for (const Settings& s : settings) {
            for (int trial = 0; trial < 3; ++trial) {
                const uint32_t width = 1 + random() % 50, height = 1 + random() % 25, stride = width + random() % 3;
                const Page source = RandomPage(random, width, height, stride);
                Page reference = RandomPage(random, width, height, width);
                SCOPED_TRACE(testing::Message() << "m=" << s.meanRadius << " v=" << s.varianceRadius
                                                << " limit=" << s.limit << " " << width << "x" << height);
                CFilterVarianceFlag filter(width, height, stride, s.meanRadius, s.varianceRadius, s.limit);
                std::vector<uint8_t> flags(width * height, 0xEE);
                ASSERT_TRUE(filter.FlagByExtremes(source.bytes.data(), reference.bytes.data(), flags.data()));
                for (uint32_t y = 0; y < height; ++y)
                    for (uint32_t x = 0; x < width; ++x)
                        ASSERT_EQ(flags[y * width + x], ModelExtremesFlag(source, reference, x, y, s)) << x << "," << y;
                // Written over the reference itself, the flags are the same.
                std::vector<uint8_t> inPlace = reference.bytes;
                ASSERT_TRUE(filter.FlagByExtremes(source.bytes.data(), inPlace.data(), inPlace.data()));
                EXPECT_EQ(inPlace, flags);

                ASSERT_TRUE(filter.Apply(source.bytes.data(), flags.data()));  // slot 1: FlagByMean
                const uint32_t nm = (2 * s.meanRadius + 1) * (2 * s.meanRadius + 1);
                for (uint32_t y = 0; y < height; ++y)
                    for (uint32_t x = 0; x < width; ++x) {
                        uint8_t expected = kFlagFlat;
                        if (ModelBusy(source, x, y, s))
                            expected = source.Clamped(x, y) * nm > ModelMeanSum(source, x, y, s) ? kFlagLight : kFlagDark;
                        ASSERT_EQ(flags[y * width + x], expected) << x << "," << y;
                    }

                const uint32_t dstStride = (width + 7) / 8 + 1;
                const int16_t threshold = static_cast<int16_t>(100 + random() % 100);
                CFilterVarianceBin bin(width, height, stride, dstStride, s.meanRadius, s.varianceRadius, s.limit,
                                       static_cast<uint16_t>(threshold), 40, 25);
                std::vector<uint8_t> bits(dstStride * height, 0xA5);  // 0xA5: bytes past the row stay
                const vFilter& asFilter = bin;
                ASSERT_TRUE(asFilter.Apply(source.bytes.data(), bits.data()));  // slot 1: Binarize
                EXPECT_EQ(bits, ModelBinarize(source, s, dstStride, threshold, 40, 25));
            }
        }
    });
}

// The interior of a row is flagged in groups of sixteen columns from column
// 3, runs of busy groups found 64 groups at a time, and the centres left
// over as one more group ending with the interior.  Lone dark dots on a
// light page make busy stretches that start and end on each side of those
// seams: next to a group edge, on the last centres, across the 64th group,
// and with quiet groups between them; a random reference page makes every
// window's extremes differ.  Both outputs, at every level.
TEST(VarianceFilter, ExtremesMatchTheModelAcrossGroupSeams) {
    struct Case {
        uint32_t width;
        std::vector<uint32_t> dotColumns;
    };
    const Case cases[] = {
        {21, {10}},                              // narrower than a group and its window
        {22, {3, 18}},                           // exactly one group, no centres left over
        {23, {19}},                              // one centre left over, busy
        {41, {2, 19, 20, 37, 38}},               // a leftover group sharing centres with a run
        {80, {8, 60}},                           // quiet groups between two runs
        {1060, {3, 1014, 1026, 1040, 1056}},  // a run across the 64th group, the leftover busy
    };
    std::mt19937 random(17);
    vrxtest::ForEveryCpuLevel([&](CpuLevel) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "width " << c.width);
            const uint32_t height = 9;
            Page source(c.width, height, c.width, 210);
            for (uint32_t x : c.dotColumns) source.at(x, 4) = static_cast<uint8_t>(20 + random() % 60);
            const Page reference = RandomPage(random, c.width, height, c.width);
            const Settings s{3, 3, 30};
            CFilterVarianceFlag filter(c.width, height, c.width, s.meanRadius, s.varianceRadius, s.limit);
            std::vector<uint8_t> flags(c.width * height, 0xEE);
            ASSERT_TRUE(filter.FlagByExtremes(source.bytes.data(), reference.bytes.data(), flags.data()));
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < c.width; ++x)
                    ASSERT_EQ(flags[y * c.width + x], ModelExtremesFlag(source, reference, x, y, s)) << x << "," << y;
            std::vector<uint8_t> inPlace = reference.bytes;
            ASSERT_TRUE(filter.FlagByExtremes(source.bytes.data(), inPlace.data(), inPlace.data()));
            EXPECT_EQ(inPlace, flags);
        }
    });
}

TEST(VarianceFilter, WeightedMinimumMakesADistantDarkPixelLighter) {
    // Reference 130 at the centre, one 60 at distance (3, 3), 200 elsewhere:
    // lo = 60 * 69 * 69 / 4096 = 69, hi = 200, so 70 > 61 and the flag is 2
    // (with a plain minimum of 60 it would be 70 > 70, false, flag 3).
    Page page(13, 13, 13, 200);
    page.at(6, 6) = 130;
    page.at(3, 3) = 60;
    CFilterVarianceFlag filter(13, 13, 13, 3, 3, 1);
    std::vector<uint8_t> flags(13 * 13);
    ASSERT_TRUE(filter.FlagByExtremes(page.bytes.data(), page.bytes.data(), flags.data()));
    EXPECT_EQ(flags[6 * 13 + 6], kFlagDark);
    // Mirrored so that the 60 sits on the opposite corner: the same answer
    // through the column shift of consecutive busy pixels.
    page.at(3, 3) = 200;
    page.at(9, 9) = 60;
    ASSERT_TRUE(filter.FlagByExtremes(page.bytes.data(), page.bytes.data(), flags.data()));
    EXPECT_EQ(flags[6 * 13 + 6], kFlagDark);
}

TEST(VarianceFilter, BusyPixelsNearTheBorderSplitAt128) {
    // Busy everywhere (limit 0); flags within 3 pixels of the border follow
    // the reference value alone.
    Page source(10, 10, 10, 0);
    Page reference(10, 10, 10, 127);
    reference.at(0, 5) = 128;
    reference.at(9, 2) = 128;
    reference.at(4, 7) = 128;  // y = 7 = height - 3: border row
    CFilterVarianceFlag filter(10, 10, 10, 1, 1, 0);
    std::vector<uint8_t> flags(100);
    ASSERT_TRUE(filter.FlagByExtremes(source.bytes.data(), reference.bytes.data(), flags.data()));
    EXPECT_EQ(flags[5 * 10 + 0], kFlagLight);
    EXPECT_EQ(flags[2 * 10 + 9], kFlagLight);
    EXPECT_EQ(flags[7 * 10 + 4], kFlagLight);
    EXPECT_EQ(flags[0], kFlagDark);
    EXPECT_EQ(flags[9 * 10 + 9], kFlagDark);
}

TEST(VarianceFilter, UniformPageHasNoBusyPixel) {
    Page page(20, 6, 24, 140);
    CFilterVarianceFlag filter(20, 6, 24, 2, 2, 1);
    std::vector<uint8_t> flags(20 * 6, 0xEE);
    ASSERT_TRUE(filter.FlagByExtremes(page.bytes.data(), page.bytes.data(), flags.data()));
    EXPECT_TRUE(std::all_of(flags.begin(), flags.end(), [](uint8_t f) { return f == kFlagFlat; }));
    // Binarize writes 1 exactly where the value reaches the threshold.
    for (uint32_t threshold : {140u, 141u}) {
        CFilterVarianceBin bin(20, 6, 24, 3, 2, 2, 1, threshold, 300, 300);
        std::vector<uint8_t> bits(3 * 6, 0x5A);
        ASSERT_TRUE(bin.Binarize(page.bytes.data(), bits.data()));
        const uint8_t full = threshold == 140 ? 0xFF : 0x00, last = threshold == 140 ? 0xF0 : 0x00;
        for (uint32_t y = 0; y < 6; ++y) {
            EXPECT_EQ(bits[y * 3], full);
            EXPECT_EQ(bits[y * 3 + 1], full);
            EXPECT_EQ(bits[y * 3 + 2], last);  // bits after the last pixel are 0
        }
    }
}

TEST(VarianceFilter, BinarizeShiftBelowZeroGivesDark) {
    // A busy pixel below its local mean, pushed down by 300: v is negative as
    // a signed 16-bit value, so even threshold -100 leaves it dark.  The
    // threshold is passed as the 32-bit field and compared as 16 bits.
    Page page(9, 9, 9, 250);
    page.at(4, 4) = 100;
    CFilterVarianceBin bin(9, 9, 9, 2, 2, 2, 1, 0xFFFF0000u | static_cast<uint16_t>(-100), 300, 0);
    std::vector<uint8_t> bits(2 * 9);
    ASSERT_TRUE(bin.Binarize(page.bytes.data(), bits.data()));
    EXPECT_EQ(bits[4 * 2] & 0x08, 0);      // pixel (4, 4)
    EXPECT_EQ(bits[0 * 2] & 0x80, 0x80);   // quiet light pixel
}

// One busy pixel in a field whose pixels the push leaves on their side of
// the threshold: the push alone moves it across, up above its mean, down
// below it, wherever it lies in a row of several vector groups.
TEST(VarianceFilter, BinarizePushAcrossTheThresholdAmongSettledPixels) {
    struct Case {
        uint8_t field, pixel;
        bool light;
    };
    vrxtest::ForEveryCpuLevel([](CpuLevel) {
        for (const Case c : {Case{20, 120, true}, Case{250, 135, false}})
            for (uint32_t x : {0u, 17u, 31u, 32u, 45u, 69u}) {
                SCOPED_TRACE(testing::Message() << "field " << int{c.field} << ", pixel at " << x);
                Page page(70, 5, 70, c.field);
                page.at(x, 2) = c.pixel;
                CFilterVarianceBin bin(70, 5, 70, 9, 1, 1, 1, 128, 10, 10);
                std::vector<uint8_t> bits(9 * 5);
                ASSERT_TRUE(bin.Binarize(page.bytes.data(), bits.data()));
                EXPECT_EQ((bits[2 * 9 + x / 8] >> (7 - x % 8)) & 1, c.light ? 1 : 0);
                EXPECT_EQ(bits[2 * 9 + (x + 1) % 70 / 8] >> (7 - (x + 1) % 70 % 8) & 1, c.field > 128 ? 1 : 0);
            }
    });
}

// Rows of several groups of 32 pixels, with and without whole bytes and
// single pixels after them, the largest windows, a mean window narrower or wider than the variance
// window, pushes that wrap past 16 bits and a busy limit that wraps past
// 32 bits, with a threshold that leaves many pixels undecided by their
// values alone: every level against the model.
TEST(VarianceFilter, BinarizeMatchesTheModelOnWideRowsAndLargestWindows) {
    struct Case {
        Settings s;
        uint16_t blackShift, whiteShift;
        int16_t threshold;
        uint32_t width;
    };
    const Case cases[] = {
        {{10, 10, 300}, 16, 0, 210, 129},      // both windows wider than the page is high
        {{4, 3, 291}, 16, 0, 215, 160},        // the default windows, whole groups only
        {{0, 10, 50}, 300, 200, 215, 97},      // a one-pixel mean window
        {{10, 0, 0}, 40, 25, 220, 70},         // a one-pixel variance window: every pixel busy
        {{7, 7, 90000}, 25, 40000, 212, 120},  // the busy limit wraps; the push up wraps negative
        {{2, 1, 30000000}, 16, 0, 215, 64},    // a busy limit above 2^31, compared unsigned
        {{2, 2, 20}, 16, 32700, 100, 96},      // levels from 68 on wrap when pushed up: the undecided
                                               // levels are 0-67 and 100-255, decided in one range
        {{3, 6, 100}, 65535, 65535, 201, 77},  // pushes of 2^16 - 1: one level down and up
    };
    std::mt19937 random(23);
    vrxtest::ForEveryCpuLevel([&](CpuLevel) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "m=" << c.s.meanRadius << " v=" << c.s.varianceRadius << " width "
                                            << c.width);
            const uint32_t height = 14, stride = c.width + 3;
            const Page source = RandomPage(random, c.width, height, stride);
            const uint32_t dstStride = (c.width + 7) / 8 + 2;
            CFilterVarianceBin bin(c.width, height, stride, dstStride, c.s.meanRadius, c.s.varianceRadius,
                                   c.s.limit, static_cast<uint16_t>(c.threshold), c.blackShift, c.whiteShift);
            std::vector<uint8_t> bits(dstStride * height, 0xA5);
            ASSERT_TRUE(bin.Binarize(source.bytes.data(), bits.data()));
            EXPECT_EQ(bits, ModelBinarize(source, c.s, dstStride, c.threshold, c.blackShift, c.whiteShift));
        }
    });
}

TEST(VarianceFilter, OneRowPage) {
    std::mt19937 random(5);
    const Page source = RandomPage(random, 17, 1, 17);
    const Settings s{2, 3, 50};
    CFilterVarianceFlag filter(17, 1, 17, s.meanRadius, s.varianceRadius, s.limit);
    std::vector<uint8_t> flags(17);
    ASSERT_TRUE(filter.FlagByExtremes(source.bytes.data(), source.bytes.data(), flags.data()));
    for (uint32_t x = 0; x < 17; ++x) EXPECT_EQ(flags[x], ModelExtremesFlag(source, source, x, 0, s)) << x;
}

// Fails the 1st, 2nd, ... work buffer of `pass` until it succeeds; every
// failing one must fail the pass.  Returns how many buffers the pass takes
// (the first success comes when the fault lies beyond the last of them).
template <typename Pass>
uint32_t BuffersFailingThePass(Pass pass) {
    for (uint32_t nth = 1; nth < 64; ++nth) {
        platform::FailNthAllocation(nth);
        const bool done = pass();
        platform::FailNthAllocation(0);
        if (done) return nth - 1;
    }
    ADD_FAILURE() << "pass never succeeded";
    return 0;
}

TEST(VarianceFilter, EveryFailedAllocationFailsThePass) {
    std::mt19937 random(3);
    const Page source = RandomPage(random, 16, 12, 16);
    CFilterVarianceFlag filter(16, 12, 16, 2, 3, 20);
    CFilterVarianceBin bin(16, 12, 16, 2, 2, 3, 20, 128, 10, 10);
    CFilterVarianceBin oneWindow(16, 12, 16, 2, 3, 3, 20, 128, 10, 10);
    std::vector<uint8_t> flags(16 * 12), bits(2 * 12);
    // The column sums of values and squares and the three rows of the
    // neighbourhood extremes, and the ring of delayed rows when the flags
    // replace the reference.
    EXPECT_EQ(BuffersFailingThePass([&] {
                  return filter.FlagByExtremes(source.bytes.data(), source.bytes.data(), flags.data());
              }), 5u);
    std::vector<uint8_t> reference = source.bytes;
    EXPECT_EQ(BuffersFailingThePass([&] {
                  return filter.FlagByExtremes(source.bytes.data(), reference.data(), reference.data());
              }), 6u);
    // The window, both tables and the row buffers at least.
    EXPECT_GE(BuffersFailingThePass([&] { return filter.FlagByMean(source.bytes.data(), flags.data()); }), 8u);
    // Five row buffers, the column sums of values and squares, and the mean
    // window's own column sums unless it is the variance window.
    EXPECT_EQ(BuffersFailingThePass([&] { return bin.Binarize(source.bytes.data(), bits.data()); }), 8u);
    EXPECT_EQ(BuffersFailingThePass([&] { return oneWindow.Binarize(source.bytes.data(), bits.data()); }), 7u);
}

}  // namespace
