// The colour model and the page's hue ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filters/colorfilter/CFBlocks.h"
#include "filters/colorfilter/CFColourModel.h"
#include "filters/colorfilter/CFHueRanges.h"

namespace {

using namespace vrx;

// Checks the colour model on single pixels, then the hue ranges from caller settings through
// normalisation, overlap and complement, and last the byte layout of the settings and tables
// blocks. HueOf stores the channels where the byte order puts them and sends the pixel through
// ReadRgb, Difference and Hue; green has the same place in both orders. Ranges turns pairs into
// PageRanges that are not yet normalised, so tests of enabled flags, raised ends or overlap must
// call NormalizeRanges first.
double HueOf(uint8_t r, uint8_t g, uint8_t b, uint32_t byteOrder = 0) {
    const ChannelOrder order = ChannelOrder::FromByteOrder(byteOrder);
    uint8_t pixel[3];
    pixel[order.red] = r;
    pixel[kGreenByte] = g;
    pixel[order.blue] = b;
    return Hue(Difference(pixel, ReadRgb(pixel, order)));
}

TEST(CFColourModel, NeutralPixelsHaveNoColourAtAll) {
    for (int v : {0, 1, 77, 128, 254, 255}) {
        const uint8_t pixel[3] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)};
        // The comparisons are exact, so the channel weights must cancel completely for equal
        // channels. A tiny remainder would give a grey pixel an arbitrary hue.
        const ColourDifference d = Difference(pixel, ReadRgb(pixel, ChannelOrder{}));
        EXPECT_EQ(d.cb, 0.0) << v;
        EXPECT_EQ(d.cr, 0.0) << v;
        EXPECT_EQ(Chroma(d), 0.0) << v;
        EXPECT_EQ(Hue(d), 0.0) << v;
    }
}

TEST(CFColourModel, HueAxesAndQuadrants) {
    struct Case {
        double cr, cb, hue;
    };
    // The hue is the angle with cr as the horizontal and cb as the vertical axis, brought into 0
    // to 360: cr 1 and cb -1 give 315, not -45.
    const Case axes[] = {{5.0, 0.0, 0.0}, {0.0, 5.0, 90.0}, {-5.0, 0.0, 180.0}, {0.0, -5.0, 270.0}, {0.0, 0.0, 0.0},
                         {1.0, 1.0, 45.0}, {-1.0, 1.0, 135.0}, {-1.0, -1.0, 225.0}, {1.0, -1.0, 315.0}};
    // Case lists cr first, while ColourDifference takes cb first, hence the swapped arguments.
    for (const Case& c : axes) EXPECT_NEAR(Hue(ColourDifference{c.cb, c.cr}), c.hue, 1e-12) << c.cr << "," << c.cb;
    EXPECT_EQ(Hue(ColourDifference{5.0, 0.0}), 90.0) << "exactly on the axis";

    // Red, blue and green from real pixels, in both byte orders.
    for (uint32_t order : {0u, 1u}) {
        EXPECT_NEAR(HueOf(255, 0, 0, order), 341.35, 0.01);
        EXPECT_NEAR(HueOf(0, 0, 255, order), 99.24, 0.01);
        // Green's expected value has one decimal only, so its tolerance is wider than the other
        // two.
        EXPECT_NEAR(HueOf(0, 255, 0, order), 218.4, 0.05);
    }
}

TEST(CFColourModel, InRangeTestCatchesWrappedHuesThroughPlus360) {
    // 10 lies below 300, but 10 + 360 = 370 is inside. In the third check 31 becomes 391 and just
    // misses the upper end.
    EXPECT_TRUE(HueInRange(10.0, 300, 390));
    EXPECT_TRUE(HueInRange(300.0, 300, 390));
    EXPECT_FALSE(HueInRange(31.0, 300, 390));
    EXPECT_TRUE(HueInRange(90.0, 60, 120));
    EXPECT_FALSE(HueInRange(59.999, 60, 120));
}

TEST(CFColourModel, RetoningANeutralPixelGivesItsNewLuminance) {
    uint8_t pixel[3] = {90, 90, 90};
    // A grey pixel has no colour difference to keep, so all three channels take the new luminance,
    // brought to a whole number.
    Retone(pixel, ChannelOrder{}, 200.4);
    EXPECT_EQ(pixel[0], 200);
    EXPECT_EQ(pixel[1], 200);
    EXPECT_EQ(pixel[2], 200);
}

// Takes at most kHueRanges pairs, as k is not checked against the array size. Entries without a
// pair stay as CFSettings{} leaves them.
PageRanges Ranges(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
    CFSettings s{};
    uint32_t k = 0;
    for (const auto& [from, to] : pairs) {
        s.rangeFrom[k] = from;
        s.rangeTo[k] = to;
        ++k;
    }
    return RangesOfSettings(s);
}

TEST(CFHueRanges, NormalisationDisablesAndCanonicalises) {
    // Ends exactly one turn apart become 0 to 360, and equal ends disable a range. An upper end
    // below the lower one is raised by a single turn: 10 becomes 370 even though the lower end is
    // 500, and that range stays enabled.
    PageRanges r = Ranges({{30, 390}, {500, 10}, {0, 0}, {7, 7}, {-40, 20}});
    NormalizeRanges(r);
    const uint8_t enabled[] = {1, 1, 0, 0, 1};
    const int64_t from[] = {0, 500, 0, 7, -40}, to[] = {360, 370, 0, 7, 20};
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        EXPECT_EQ(r.enabled[k], enabled[k]) << k;
        EXPECT_EQ(r.from[k], from[k]) << k;
        EXPECT_EQ(r.to[k], to[k]) << k;
    }
}

TEST(CFHueRanges, OverlapOfClosedIntervalsAlsoThroughAFullTurn) {
    struct Case {
        std::pair<int32_t, int32_t> a, b;
        uint8_t overlap;
    };
    // A pair counts as overlapping when the intervals meet directly or after one is shifted by a
    // turn. In the fourth case 300 to 400 turns into -60 to 40, which lies within -100 to 50.
    const Case cases[] = {
        {{10, 50}, {50, 80}, 1},     // touch at 50
        {{10, 50}, {51, 80}, 0},
        {{350, 370}, {5, 8}, 1},     // 5 + 360 lies in the first
        {{-100, 50}, {300, 400}, 1}, // the second turned down lies inside the first
        {{90, 30}, {20, 60}, 1},     // (90, 390) against 380..420
        {{90, 30}, {40, 80}, 0},
        {{0, 360}, {10, 20}, 1},
    };
    for (const Case& c : cases) {
        PageRanges r = Ranges({c.a, c.b});
        NormalizeRanges(r);
        EXPECT_EQ(r.overlap, c.overlap) << c.a.first << "," << c.a.second << " / " << c.b.first << "," << c.b.second;
    }
    // 20 lies inside 10 to 50, but its range has equal ends and is disabled, so it must not set
    // the flag.
    PageRanges disabled = Ranges({{10, 50}, {0, 0}, {20, 20}});
    NormalizeRanges(disabled);
    EXPECT_EQ(disabled.overlap, 0) << "disabled ranges overlap nothing";
}

TEST(CFHueRanges, ComplementOfTheCallerRanges) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> given;
        std::vector<std::pair<int64_t, int64_t>> complement;  // before normalisation
    };
    // Gaps are expected in a fixed order: the one running from the last range round to the first
    // comes first, then the others upwards. For 10 to 20 and 100 to 200 that is (200, 10), then
    // (20, 100). The wrapping gap is left with its upper end below its lower one.
    const Case cases[] = {
        {{{30, 90}}, {{90, 30}}},
        {{}, {{0, 360}}},
        {{{0, 360}}, {}},                              // ends differ but meet: nothing left
        {{{-60, 60}}, {{60, 300}}},                    // negative ends reduced
        {{{10, 20}, {100, 200}}, {{200, 10}, {20, 100}}},
        {{{350, 10}, {0, 0}}, {{10, 350}}},            // (0, 0) changes nothing
        {{{0, 10}, {350, 360}}, {{10, 350}}},
        {{{10, 20}, {40, 50}, {70, 80}, {100, 110}, {130, 140}},
         {{140, 10}, {20, 40}, {50, 70}, {80, 100}, {110, 130}}},
    };
    for (const Case& c : cases) {
        CFSettings s{};
        for (size_t k = 0; k < c.given.size(); ++k) {
            s.rangeFrom[k] = c.given[k].first;
            s.rangeTo[k] = c.given[k].second;
            // Non-zero offset and strength make the zero checks below meaningful: the complement
            // must not take them over from the caller's ranges.
            s.rangeOffset[k] = 40;
            s.rangeStrength[k] = 70;
        }
        const PageRanges r = ComplementOfSettings(s);
        for (uint32_t k = 0; k < kHueRanges; ++k) {
            // Slots without a gap must hold (-1, -1), whose equal ends make NormalizeRanges
            // disable them.
            const auto expected = k < c.complement.size() ? c.complement[k] : std::pair<int64_t, int64_t>{-1, -1};
            EXPECT_EQ(r.from[k], expected.first) << c.given.size() << " ranges, " << k;
            EXPECT_EQ(r.to[k], expected.second) << c.given.size() << " ranges, " << k;
            EXPECT_EQ(r.offset[k], 0);
            EXPECT_EQ(r.strength[k], 0);
        }
    }
    CFSettings one{};
    one.rangeFrom[0] = 30;
    one.rangeTo[0] = 90;
    PageRanges r = ComplementOfSettings(one);
    NormalizeRanges(r);
    // The gap (90, 30) is raised to 90 to 390, and the unused second slot ends up disabled.
    EXPECT_EQ(r.from[0], 90);
    EXPECT_EQ(r.to[0], 390);
    EXPECT_EQ(r.enabled[1], 0);
}

TEST(CFHueRanges, MaskMeansUseTheFixedForms) {
    // Bit k of the mask selects v[k], so 0b00011 averages 30 and 60.
    const double v[kHueRanges] = {30, 60, 10, 1, 2};
    EXPECT_EQ(MaskMean(v, 0b00011), 45.0);
    EXPECT_EQ(MaskMean(v, 0b00100), 10.0);
    // Equality is exact, so the form of the arithmetic matters: multiplying by a rounded third may
    // differ from dividing by 3 in the last bit.
    EXPECT_EQ(MaskMean(v, 0b00111), 100.0 / 3.0);
    EXPECT_EQ(MaskMean(v, 0b01111), 101.0 * 0.25);
    EXPECT_EQ(MaskMean(v, 0b11111), 103.0 / 5.0);
}

TEST(CFBlocks, SettingsWordsAtTheirOffsetsLittleEndian) {
    uint8_t block[kSettingsBytes] = {};
    auto put = [&](size_t offset, uint32_t v) {
        // Writes the lowest byte first by shifting, so the block does not depend on the host's
        // byte order.
        for (int b = 0; b < 4; ++b) block[offset + b] = static_cast<uint8_t>(v >> (8 * b));
    };
    put(0, 7);
    put(4, 32767);
    put(8, static_cast<uint32_t>(-30));
    // Five words per array put rangeFrom[4] at 8 + 4 * 4 = 24. The next arrays follow at 28, 48
    // and 68, and rangeStrength[4] sits at 84.
    put(24, 400);
    put(28, 90);
    put(48, static_cast<uint32_t>(-100));
    // Four different bytes, so a swapped order cannot go unnoticed.
    put(68, 0x01020304);
    put(84, static_cast<uint32_t>(INT32_MIN));
    const CFSettings s = SettingsFromBlock(block);
    EXPECT_EQ(s.recordSelect, 7u);
    EXPECT_EQ(s.mode, 32767u);
    EXPECT_EQ(s.rangeFrom[0], -30);
    EXPECT_EQ(s.rangeFrom[4], 400);
    EXPECT_EQ(s.rangeTo[0], 90);
    EXPECT_EQ(s.rangeOffset[0], -100);
    EXPECT_EQ(s.rangeStrength[0], 0x01020304);
    EXPECT_EQ(s.rangeStrength[4], INT32_MIN);
    uint8_t back[kSettingsBytes];
    BlockFromSettings(s, back);
    // Comparing the whole block also checks the words that were left zero.
    EXPECT_EQ(std::vector<uint8_t>(back, back + kSettingsBytes), std::vector<uint8_t>(block, block + kSettingsBytes));

    uint8_t tables[kTablesBytes];
    for (size_t i = 0; i < kTablesBytes; ++i) tables[i] = static_cast<uint8_t>(i / 3);
    // The tone table starts 256 bytes into the block: its first entry is 256 / 3 = 85 and its
    // last, at byte 511, is 170.
    EXPECT_EQ(TablesFromBlock(tables).tone[0], 256 / 3);
    EXPECT_EQ(TablesFromBlock(tables).tone[255], 511 / 3);
}

}  // namespace
