// The colour filter's stages one by one: selection, cut levels, speck
// removal, tone curves, conversion and the destination writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "CFStagePage.h"
#include "EveryCpuLevel.h"
#include "core/CpuLevel.h"
#include "filters/colorfilter/CFConversion.h"
#include "filters/colorfilter/CFGrayWriters.h"
#include "filters/colorfilter/CFHueBlock.h"
#include "filters/colorfilter/CFScreen.h"
#include "filters/colorfilter/CFSelection.h"
#include "filters/colorfilter/CFSpecks.h"
#include "filters/colorfilter/CFToneCurves.h"

namespace {

using namespace vrx;
using cftest::StagePage;

CFPreset Preset(int16_t from, int32_t to, double r = 0.3, double g = 0.6, double b = 0.1) {
    CFPreset p;
    p.hueFrom = from;
    p.hueTo = to;
    p.weightR = r;
    p.weightG = g;
    p.weightB = b;
    return p;
}

TEST(CFClassify, SinglePresetSelectsStrongPixelsOfItsHue) {
    StagePage s(6, 1);
    s.Set(0, 0, 200, 40, 40);   // red, hue about 341
    s.Set(1, 0, 90, 90, 90);    // neutral
    s.Set(2, 0, 40, 40, 200);   // blue, hue about 99
    s.Set(3, 0, 40, 10, 10);    // red but dark: Y = 18.97
    s.Set(4, 0, 140, 128, 128); // red but weak: chroma about 7
    s.Set(5, 0, 255, 120, 110); // light red
    ClassifySingle(s.page, Preset(300, 390), 7, 10, 20);
    const uint8_t expected[] = {7, 0, 0, 0, 0, 7};
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(s.presetMap[x], expected[x]) << x;
    EXPECT_EQ(s.luma[0], 88) << "truncate(0.299 * 200 + 0.587 * 40 + 0.114 * 40 + 0.5)";
    EXPECT_EQ(s.luma[1], 90);

    // Gray is never selected, even with both limits 0; a preset reaching
    // through 0 catches low hues by h + 360.
    StagePage gray(1, 1, 128);
    ClassifySingle(gray.page, Preset(0, 360), 1, 0, 0);
    EXPECT_EQ(gray.presetMap[0], 0);
    StagePage orange(1, 1);
    orange.Set(0, 0, 230, 60, 150);  // hue about 12
    ClassifySingle(orange.page, Preset(300, 390), 1, 0, 0);
    EXPECT_EQ(orange.presetMap[0], 1);
}

TEST(CFClassify, MultiRangeMasksAndTheFirstCoveringPreset) {
    StagePage s(4, 1);
    s.Set(0, 0, 200, 40, 40);  // hue about 341
    s.Set(1, 0, 40, 40, 200);  // about 99
    s.Set(2, 0, 40, 200, 40);  // about 218
    s.Set(3, 0, 90, 90, 90);
    CFSettings settings{};
    const int32_t from[] = {300, 330, 60}, to[] = {30, 350, 120};
    for (int k = 0; k < 3; ++k) settings.rangeFrom[k] = from[k], settings.rangeTo[k] = to[k];
    PageRanges ranges = RangesOfSettings(settings);
    NormalizeRanges(ranges);
    CFPreset presets[kPresets];
    presets[0] = Preset(0, 10);
    presets[1] = Preset(320, 345);
    presets[2] = Preset(300, 390);
    ClassifyMulti(s.page, ranges, 0, 0, presets);
    EXPECT_EQ(s.rangeMap[0], 0b011);
    EXPECT_EQ(s.presetMap[0], 2) << "the first preset holding the hue";
    EXPECT_EQ(s.rangeMap[1], 0b100);
    EXPECT_EQ(s.presetMap[1], 0) << "selected, but no preset covers hue 99";
    EXPECT_EQ(s.rangeMap[2], 0);
    EXPECT_EQ(s.rangeMap[3], 0);
}

// The screen may pass more pixels than the exact tests do, never fewer, and
// its luma byte is exact unless it flags the pixel.  For every colour the
// tightest limits it still exceeds (the largest whole numbers below its
// luminance and chroma) must pass it; looser limits pass a screen at least
// as often, as its tests only grow weaker with them.
TEST(CFClassify, ScreenPassesEveryStrongColourAndGivesItsLumaByte) {
    uint64_t missed = 0, wrongLuma = 0, flagged = 0;
    for (uint32_t colour = 0; colour < (1u << 24); ++colour) {
        const uint8_t pixel[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                  static_cast<uint8_t>(colour)};
        const ChannelOrder order = ChannelOrder::FromByteOrder(colour & 1);
        const Rgb c = ReadRgb(pixel, order);
        const double luminance = Luminance(c);
        const double chroma = Chroma(Difference(pixel, c));
        const double lumaBelow = std::max(std::ceil(luminance) - 1.0, 0.0);
        const double chromaBelow = std::max(std::ceil(chroma) - 1.0, 0.0);
        const ScreenLimits tightest =
            ScreenLimits::Of(static_cast<uint16_t>(chromaBelow), static_cast<uint16_t>(lumaBelow));
        uint8_t luma = 0, mayPass = 0, tie = 0;
        ScreenBlock(pixel, 1, order, tightest, &luma, &mayPass, &tie);
        if (luminance > lumaBelow && chroma > chromaBelow && mayPass == 0) ++missed;
        if (tie != 0)
            ++flagged;
        else if (luma != LumaByte(luminance))
            ++wrongLuma;
    }
    EXPECT_EQ(missed, 0u);
    EXPECT_EQ(wrongLuma, 0u);
    EXPECT_LT(flagged, (1u << 24) / 500) << "ties are rare";
}

// At every processor level, the hue block's estimate of every colour that
// is not neutral lies within half the doubt of the exact hue, so that an
// estimate that is not flagged falls on the same side of every whole
// degree; its strength is the exact one wherever it does not flag the
// pixel, and it flags few; its luma bytes are the screen's (here at limits that some colours meet exactly,
// and at 0; the classification test below takes others).
TEST(CFClassify, HueBlockIsExactForStrengthAndCloseForHue) {
    struct Limits {
        uint16_t minChroma, minLuma;
    };
    vrxtest::ForEveryCpuLevel([](CpuLevel) {
        for (const Limits limits : {Limits{10, 50}, Limits{0, 0}}) {
            uint64_t wrongStrength = 0, farHue = 0, flagged = 0, wrongLuma = 0;
            double farthest = 0.0;
            uint8_t block[kChannelBlock * 3], luma[kChannelBlock];
            HueLanes lanes;
            const BlockLimits blockLimits = BlockLimits::Of(limits.minChroma, limits.minLuma);
            for (uint32_t first = 0; first < (1u << 24); first += kChannelBlock) {
                for (uint32_t i = 0; i < kChannelBlock; ++i) {
                    const uint32_t colour = first + i;
                    block[3 * i] = static_cast<uint8_t>(colour >> 16);
                    block[3 * i + 1] = static_cast<uint8_t>(colour >> 8);
                    block[3 * i + 2] = static_cast<uint8_t>(colour);
                }
                const ChannelOrder order = ChannelOrder::FromByteOrder((first / kChannelBlock) & 1);
                HueOfBlock(block, kChannelBlock, order, blockLimits, lanes, luma);
                for (uint32_t i = 0; i < kChannelBlock; ++i) {
                    const uint8_t* pixel = block + 3 * i;
                    const Rgb c = ReadRgb(pixel, order);
                    const ColourDifference d = Difference(pixel, c);
                    const bool strong = Luminance(c) > limits.minLuma && Chroma(d) > limits.minChroma;
                    flagged += lanes.flagged[i];
                    if (lanes.tie[i] == 0 && luma[i] != LumaByte(Luminance(c))) ++wrongLuma;
                    if (lanes.flagged[i] == 0 && (lanes.strong[i] != 0) != strong) ++wrongStrength;
                    if (IsNeutral(pixel)) continue;
                    const double error = std::fabs(static_cast<double>(lanes.hue[i]) - Hue(d));
                    farthest = std::max(farthest, error);
                    if (!(error < kHueDoubt / 2)) ++farHue;
                }
            }
            EXPECT_EQ(wrongLuma, 0u);
            EXPECT_EQ(wrongStrength, 0u) << "limits " << limits.minChroma << ", " << limits.minLuma;
            EXPECT_EQ(farHue, 0u) << "farthest estimate " << farthest << " degrees";
            EXPECT_LT(flagged, (1u << 24) / 500) << "limits " << limits.minChroma << ", " << limits.minLuma;
        }
    });
}

// Classification screens blocks of pixels in vector instructions before it
// tests single pixels; over every one of the 2^24 colours, at limits met
// exactly by some colours, its luma bytes and marks are those of the colour
// model applied pixel by pixel.  EachColour classifies the colours a band
// at a time and counts the pixels that `wrong` finds wrong.
constexpr uint32_t kColourSide = 4096;  // 4096 x 4096 colours
constexpr uint32_t kColourBandRows = 256;

template <typename Classify, typename Wrong>
uint64_t EachColour(uint32_t byteOrder, Classify&& classify, Wrong&& wrong) {
    uint64_t mismatches = 0;
    for (uint32_t band = 0; band < kColourSide / kColourBandRows; ++band) {
        StagePage s(kColourSide, kColourBandRows, 0, 0, byteOrder);
        for (uint32_t y = 0; y < kColourBandRows; ++y)
            for (uint32_t x = 0; x < kColourSide; ++x) {
                const uint32_t colour = (band * kColourBandRows + y) * kColourSide + x;
                s.Set(x, y, static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                      static_cast<uint8_t>(colour));
            }
        classify(s.page);
        for (uint32_t y = 0; y < kColourBandRows; ++y)
            for (uint32_t x = 0; x < kColourSide; ++x) {
                const uint8_t* pixel = s.source.data() + y * s.rowBytes + 3 * x;
                const Rgb c = ReadRgb(pixel, s.page.order);
                const double luminance = Luminance(c);
                const size_t i = s.At(x, y);
                if (s.luma[i] != LumaByte(luminance) || wrong(s, i, luminance, Difference(pixel, c))) ++mismatches;
            }
    }
    return mismatches;
}

TEST(CFClassify, EveryColourGetsTheModelsLumaAndMark) {
    struct Limits {
        uint16_t minChroma, minLuma;
        uint32_t byteOrder;
        int16_t hueFrom;
        int32_t hueTo;
    };
    for (const Limits limits : {Limits{0, 0, 0, 0, 180}, Limits{20, 30, 1, 300, 390}, Limits{100, 128, 0, 45, 200}}) {
        const uint64_t mismatches = EachColour(
            limits.byteOrder,
            [&](CFPage& page) {
                ClassifySingle(page, Preset(limits.hueFrom, limits.hueTo), 1, limits.minChroma, limits.minLuma);
            },
            [&](const StagePage& s, size_t i, double luminance, const ColourDifference& d) {
                const bool marked = luminance > limits.minLuma && Chroma(d) > limits.minChroma &&
                                    HueInRange(Hue(d), limits.hueFrom, limits.hueTo);
                return (s.presetMap[i] != 0) != marked;
            });
        EXPECT_EQ(mismatches, 0u) << "limits " << limits.minChroma << ", " << limits.minLuma;
    }
}

// The same for several ranges: a wrapped one, overlapping ones, a disabled
// one and one whose start lies far beyond single precision's whole numbers;
// and presets of which some share hues, so that the first one counts.
TEST(CFClassify, EveryColourGetsTheModelsRangeMaskAndPreset) {
    constexpr uint16_t kMinChroma = 20, kMinLuma = 30;
    CFSettings settings{};
    const int32_t from[kHueRanges] = {300, 20, 170, 0, -20000001};
    const int32_t to[kHueRanges] = {30, 60, 200, 0, 50};
    for (uint32_t k = 0; k < kHueRanges; ++k) settings.rangeFrom[k] = from[k], settings.rangeTo[k] = to[k];
    PageRanges ranges = RangesOfSettings(settings);
    NormalizeRanges(ranges);
    CFPreset presets[kPresets];
    const int16_t presetFrom[] = {0, 320, 300, 45, 90};
    const int32_t presetTo[] = {10, 345, 390, 200, 90};
    for (uint32_t p = 0; p < 5; ++p) presets[p] = Preset(presetFrom[p], presetTo[p]);
    const uint64_t mismatches = EachColour(
        1, [&](CFPage& page) { ClassifyMulti(page, ranges, kMinChroma, kMinLuma, presets); },
        [&](const StagePage& s, size_t i, double luminance, const ColourDifference& d) {
            uint8_t mask = 0, preset = 0;
            if (luminance > kMinLuma && Chroma(d) > kMinChroma) {
                const double hue = Hue(d);
                for (uint32_t k = 0; k < kHueRanges; ++k)
                    if (ranges.enabled[k] && HueInRange(hue, static_cast<double>(ranges.from[k]),
                                                        static_cast<double>(ranges.to[k])))
                        mask |= static_cast<uint8_t>(1u << k);
                for (uint32_t p = 0; p < kPresets && mask != 0 && preset == 0; ++p)
                    if (HueInRange(hue, presets[p].hueFrom, presets[p].hueTo)) preset = static_cast<uint8_t>(p + 1);
            }
            return s.rangeMap[i] != mask || s.presetMap[i] != preset;
        });
    EXPECT_EQ(mismatches, 0u);
}

// A 10 x 1 page of marked pixels with given luma bytes.
StagePage Marked(const std::vector<uint8_t>& lumas, uint8_t rangeMask = 0) {
    StagePage s(static_cast<uint32_t>(lumas.size()), 1);
    for (size_t i = 0; i < lumas.size(); ++i) {
        s.luma[i] = lumas[i];
        s.presetMap[i] = 1;
        s.rangeMap[i] = rangeMask;
    }
    return s;
}

TEST(CFCut, SingleAutomaticAndFixedCut) {
    const std::vector<uint8_t> lumas = {40, 100, 100, 100, 130, 130, 100, 90, 100, 100};
    // Peak 100 (six pixels), top 130: cut 70.
    StagePage automatic = Marked(lumas);
    CutSingle(automatic.page, 0.0, 0);
    EXPECT_EQ(automatic.page.lowColor[1], 0);
    for (size_t i = 0; i < lumas.size(); ++i) EXPECT_EQ(automatic.presetMap[i], lumas[i] < 70 ? 1 : 0) << i;

    // A ratio above 1 always takes the fixed cut, of which only the low byte counts.
    StagePage fixed = Marked(lumas);
    CutSingle(fixed.page, 1.01, 256 + 100);
    EXPECT_EQ(fixed.page.lowColor[1], 1);
    for (size_t i = 0; i < lumas.size(); ++i) EXPECT_EQ(fixed.presetMap[i], lumas[i] < 100 ? 1 : 0) << i;

    // The share is compared as a double: 10 of 10 reaches 1.00.
    StagePage whole = Marked(lumas);
    CutSingle(whole.page, 1.0, 0);
    EXPECT_EQ(whole.page.lowColor[1], 0);
}

TEST(CFCut, MultiCutsPerRangeAndMeanCutPerMask) {
    CFSettings settings{};
    settings.rangeFrom[0] = 10, settings.rangeTo[0] = 50;
    settings.rangeFrom[1] = 40, settings.rangeTo[1] = 80;
    settings.rangeFrom[2] = 200, settings.rangeTo[2] = 220;
    settings.rangeOffset[1] = 21;
    settings.rangeOffset[2] = -500;
    PageRanges ranges = RangesOfSettings(settings);
    NormalizeRanges(ranges);
    ASSERT_EQ(ranges.overlap, 1);

    // Fixed cuts 100 and 121 (and 0 for range 2): mask 3 cuts at 111.
    StagePage s = Marked({99, 100, 110, 111, 120, 121, 0, 0, 0, 0});
    const uint8_t masks[] = {1, 1, 3, 3, 2, 2, 4, 0, 0, 0};
    for (size_t i = 0; i < 10; ++i) s.rangeMap[i] = masks[i];
    CutMulti(s.page, ranges, 2.0, 100);
    const uint8_t kept[] = {1, 0, 3, 0, 2, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(s.rangeMap[i], kept[i]) << i;
        EXPECT_EQ(s.presetMap[i], kept[i] != 0 || masks[i] == 0 ? 1 : 0) << i;
    }
    EXPECT_EQ(s.page.lowColor[3], 1);
    EXPECT_EQ(s.page.lowColor[7], 1);
    EXPECT_EQ(s.page.lowColor[8], 0) << "masks with a disabled range get nothing";

    // Range 0 has every pixel and its automatic cut, ranges 1 and 2 none:
    // a mask is low-colour only when all its ranges are.
    StagePage mixed = Marked({50, 50, 50, 50, 50, 50, 50, 50, 50, 50});
    for (size_t i = 0; i < 10; ++i) mixed.rangeMap[i] = 1;
    CutMulti(mixed.page, ranges, 0.5, 100);
    EXPECT_EQ(mixed.page.lowColor[1], 0);
    EXPECT_EQ(mixed.page.lowColor[2], 1);
    EXPECT_EQ(mixed.page.lowColor[3], 0);
    EXPECT_EQ(mixed.page.lowColor[6], 1);
}

TEST(CFCut, MultiWithoutOverlapUsesEachRangeAlone) {
    CFSettings settings{};
    settings.rangeFrom[0] = 10, settings.rangeTo[0] = 20;
    settings.rangeFrom[1] = 30, settings.rangeTo[1] = 40;
    settings.rangeOffset[0] = 300;  // limited to 255
    PageRanges ranges = RangesOfSettings(settings);
    NormalizeRanges(ranges);
    ASSERT_EQ(ranges.overlap, 0);
    StagePage s = Marked({254, 200, 199, 10, 0, 0, 0, 0, 0, 0});
    const uint8_t masks[] = {1, 2, 2, 2, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 10; ++i) s.rangeMap[i] = masks[i];
    CutMulti(s.page, ranges, 2.0, 200);
    EXPECT_EQ(s.rangeMap[0], 1);
    EXPECT_EQ(s.rangeMap[1], 0);
    EXPECT_EQ(s.rangeMap[2], 2);
    EXPECT_EQ(s.page.lowColor[1], 1);
    EXPECT_EQ(s.page.lowColor[2], 1);
    EXPECT_EQ(s.page.lowColor[3], 0);
}

// Marks from a picture ('#' marked), runs RemoveSpecks, returns the picture.
std::vector<std::string> Specks(const std::vector<std::string>& rows, uint16_t limit) {
    const uint32_t w = static_cast<uint32_t>(rows[0].size()), h = static_cast<uint32_t>(rows.size());
    StagePage s(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) s.presetMap[s.At(x, y)] = rows[y][x] == '#' ? 3 : 0;
    EXPECT_EQ(RemoveSpecks(s.page, limit), kOk);
    std::vector<std::string> out(rows);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) out[y][x] = s.presetMap[s.At(x, y)] != 0 ? '#' : '.';
    return out;
}

TEST(CFSpecks, NeighboursOutsideThePageAreThePixelItself) {
    using Picture = std::vector<std::string>;
    struct Case {
        const char* what;
        Picture in;
        uint16_t limit;
        Picture out;
    };
    const Case cases[] = {
        {"lone inner pixel, any limit", {".....", "..#..", "....."}, 8, {".....", ".....", "....."}},
        {"lone pixel on the left edge survives limit 0", {".....", "#....", "....."}, 0, {".....", "#....", "....."}},
        {"... and goes at limit 1", {".....", "#....", "....."}, 1, {".....", ".....", "....."}},
        {"corner pixel always stays", {"#....", ".....", "....#"}, 8, {"#....", ".....", "....#"}},
        {"line: inner pixels stay, ends go at limit 1", {".....", ".###.", "....."}, 1, {".....", "..#..", "....."}},
        {"line ends stay at limit 0", {".....", ".###.", "....."}, 0, {".....", ".###.", "....."}},
        {"diagonal pair: eight-count 1", {"#....", ".#...", "....."}, 1, {"#....", ".....", "....."}},
    };
    for (const Case& c : cases) EXPECT_EQ(Specks(c.in, c.limit), c.out) << c.what;
}

TEST(CFSpecks, MultiRangeWorksBitByBit) {
    CFSettings settings{};
    settings.rangeFrom[0] = 10, settings.rangeTo[0] = 50;
    settings.rangeFrom[1] = 40, settings.rangeTo[1] = 80;
    PageRanges ranges = RangesOfSettings(settings);
    NormalizeRanges(ranges);
    // A row 3 = both ranges, 1 = range 0: range 0 forms a line, range 1 is a
    // lone pixel in the middle.
    StagePage s(5, 3);
    const uint8_t row[] = {1, 3, 1, 0, 2};
    for (uint32_t x = 0; x < 5; ++x) {
        s.rangeMap[s.At(x, 1)] = row[x];
        s.presetMap[s.At(x, 1)] = 4;
    }
    ASSERT_EQ(RemoveSpecksMulti(s.page, ranges, 2), kOk);
    EXPECT_EQ(s.rangeMap[s.At(0, 1)], 1) << "left end counts itself: four-count 2";
    EXPECT_EQ(s.rangeMap[s.At(1, 1)], 1) << "bit 1 alone in range 1 goes, bit 0 stays";
    EXPECT_EQ(s.rangeMap[s.At(2, 1)], 0);
    EXPECT_EQ(s.presetMap[s.At(2, 1)], 0) << "no bit left: no preset";
    EXPECT_EQ(s.rangeMap[s.At(4, 1)], 0) << "alone in its range on the right edge: both counts 1";
    EXPECT_EQ(s.presetMap[s.At(1, 1)], 4);
}

bool IsIdentity(const ToneCurve& c) {
    for (int i = 0; i < 256; ++i)
        if (c.level[i] != i) return false;
    return true;
}

TEST(CFCurves, KneeCurve) {
    ToneCurve c;
    EXPECT_EQ(KneeCurve(0, 1, 0, 2.0, c), kInvalid);
    EXPECT_EQ(KneeCurve(1, 0, 0, 2.0, c), kInvalid);
    EXPECT_EQ(KneeCurve(1, 1, 0, 0.0, c), kInvalid);
    EXPECT_EQ(KneeCurve(1, 1, 0, 1.0, c), kInvalid);
    EXPECT_EQ(KneeCurve(1, 1, 0, -0.5, c), kInvalid);

    // a = b = 1, gamma 2: the knee lies at 127.5; above it
    // (i / 255)^2 * 255 + 63.75, rounded.
    ASSERT_EQ(KneeCurve(1, 1, 0, 2.0, c), kOk);
    for (int i = 0; i <= 127; ++i) ASSERT_EQ(c.level[i], i) << i;
    EXPECT_EQ(c.level[128], 128);
    EXPECT_EQ(c.level[200], 221);
    EXPECT_EQ(c.level[255], 255) << "limited";

    // A shift that puts the knee beyond 255 leaves the identity.
    ASSERT_EQ(KneeCurve(1, 1, 200, 2.0, c), kOk);
    EXPECT_TRUE(IsIdentity(c));
}

TEST(CFCurves, FloorCurve) {
    EXPECT_TRUE(IsIdentity(FloorCurve(0, 0, 1.0, 3.0)));
    const ToneCurve power = FloorCurve(0, 0, 2.0, 1.0);
    EXPECT_EQ(power.level[128], 64) << "(128 / 255)^2 * 255 = 64.25";
    const ToneCurve floor40 = FloorCurve(0, 40, 1.5, 1.0);
    EXPECT_EQ(floor40.level[0], 40);
    EXPECT_EQ(floor40.level[255], 255);
    EXPECT_EQ(FloorCurve(0, 256 + 40, 1.0, 1.0).level[0], 40) << "low byte of the floor";

    // Knee 100, gamma2 2: below the knee v * (i / 100)^2 with v = 100.
    const ToneCurve knee = FloorCurve(100, 0, 1.0, 2.0);
    EXPECT_EQ(knee.level[0], 0);
    EXPECT_EQ(knee.level[100], 100);
    EXPECT_EQ(knee.level[50], 25);
    EXPECT_EQ(knee.level[10], 1);
    EXPECT_EQ(knee.level[200], 200);

    CFRecord4 r;
    r.knee = 100;
    r.gamma1 = 1.0;
    r.gamma2 = 2.0;
    EXPECT_TRUE(IsIdentity(FloorCurveForOffset(r, 100.0))) << "offset 100 moves the knee to 0";
    EXPECT_TRUE(IsIdentity(FloorCurveForOffset(r, 1000.0))) << "offsets are limited to 100";
    const ToneCurve to255 = FloorCurveForOffset(r, -100.0);
    EXPECT_EQ(to255.level[255], 255);
    EXPECT_EQ(to255.level[128], 64) << "knee at 255: 255 * (128/255)^2 = 64.25";
    r.knee = 1000;
    EXPECT_EQ(FloorCurveForOffset(r, 0.0).level[128], 64) << "the knee is limited to 255";
}

TEST(CFConvert, RetoningKeepsHueAndTakesTheCurveLevel) {
    StagePage s(2, 1);
    s.Set(0, 0, 200, 40, 40);
    s.Set(1, 0, 200, 40, 40);
    ClassifySingle(s.page, Preset(300, 390), 1, 0, 0);
    s.presetMap[1] = 0;
    s.CopySource();
    ToneCurve dark;
    for (int i = 0; i < 256; ++i) dark.level[i] = static_cast<uint8_t>(i / 2);
    RetoneSingle(s.page, dark);
    const uint8_t* p = s.CopyPixel(0, 0);
    EXPECT_EQ(p[0], 156) << "luma 88 halved, + 1.402 * Cr";
    EXPECT_EQ(p[1], 0) << "limited";
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(s.CopyPixel(1, 0)[0], 200) << "unmarked pixel untouched";
}

TEST(CFConvert, StrengthsSpreadThePresetWeights) {
    // Ranges 0 and 1 overlap; pixel 0 lies in both (s = 45), 1 only in range
    // 0 (30), 2 only in range 1 (60), 3 has no preset.
    CFSettings settings{};
    settings.rangeFrom[0] = 10, settings.rangeTo[0] = 50, settings.rangeStrength[0] = 30;
    settings.rangeFrom[1] = 40, settings.rangeTo[1] = 80, settings.rangeStrength[1] = 60;
    PageRanges ranges = RangesOfSettings(settings);
    NormalizeRanges(ranges);
    CFPreset presets[kPresets];
    presets[2] = Preset(0, 360, 0.3, 0.6, 0.1);
    StagePage s(5, 1);
    for (uint32_t x = 0; x < 5; ++x) s.Set(x, 0, 200, 40, 100);
    s.CopySource();
    const uint8_t masks[] = {3, 1, 2, 1, 0}, preset[] = {3, 3, 3, 0, 3};
    for (uint32_t x = 0; x < 5; ++x) s.rangeMap[x] = masks[x], s.presetMap[x] = preset[x];
    ConvertSelectedMulti(s.page, ranges, presets);
    const uint8_t gray[] = {85, 88, 82};
    for (uint32_t x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(s.CopyPixel(x, 0)[c], gray[x]) << x;
    EXPECT_EQ(s.CopyPixel(3, 0)[0], 200) << "no preset: left as it is";
    EXPECT_EQ(s.CopyPixel(4, 0)[0], 200) << "no mask";

    // All strengths 0: the preset's plain weighted sum, as for one preset.
    PageRanges plain = ranges;
    plain.strength[0] = plain.strength[1] = 0;
    StagePage single(1, 1), multi(1, 1);
    single.Set(0, 0, 200, 40, 100);
    multi.Set(0, 0, 200, 40, 100);
    single.CopySource();
    multi.CopySource();
    single.presetMap[0] = 1;
    multi.presetMap[0] = 3;
    multi.rangeMap[0] = 3;
    ConvertSelectedSingle(single.page, presets[2]);
    ConvertSelectedMulti(multi.page, plain, presets);
    EXPECT_EQ(single.copy, multi.copy);
    EXPECT_EQ(single.copy[0], 94);
}

TEST(CFConvert, ConvertAllIndexesTheToneTableWithTheLowByte) {
    uint8_t tone[256];
    for (int i = 0; i < 256; ++i) tone[i] = static_cast<uint8_t>(255 - i);
    StagePage s(3, 1);
    s.Set(0, 0, 200, 100, 10);
    s.Set(1, 0, 10, 0, 0);
    s.Set(2, 0, 77, 77, 77);
    s.CopySource();
    const std::array<double, 3> sumAll = {1.0, 1.0, 1.0};
    ConvertAll(s.page, sumAll, tone);
    EXPECT_EQ(s.gray[0], 255 - (310 & 255));
    const std::array<double, 3> negative = {-1.0, 0.0, 0.0};
    ConvertAll(s.page, negative, tone);
    EXPECT_EQ(s.gray[1], 255 - 247) << "-9 has low byte 247";
    const std::array<double, 3> luminance = {0.3, 0.6, 0.1};
    ConvertAll(s.page, luminance, tone);
    EXPECT_EQ(s.gray[2], 255 - 77);
}

TEST(CFWriters, ThresholdAndBitPacking) {
    struct Case {
        int32_t a0;
        uint8_t threshold;
    };
    const Case cases[] = {{64, 118}, {128, 173}, {192, 217}, {255, 255}, {0, 0}, {-7, 0}, {1000, 255}};
    for (const Case& c : cases) EXPECT_EQ(BinThreshold(c.a0), c.threshold) << c.a0;

    // Width 10: two bytes per row, bits 2 to 7 of the second 0, the third
    // byte the caller's.
    const uint8_t gray[20] = {255, 0, 200, 199, 0, 0, 0, 255, 201, 255,
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    uint8_t dst[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    WriteGray1(gray, 10, 2, 200, dst, 3);
    EXPECT_EQ(dst[0], 0b10100001);
    EXPECT_EQ(dst[1], 0b11000000);
    EXPECT_EQ(dst[2], 0xAA);
    EXPECT_EQ(dst[3], 0);
    EXPECT_EQ(dst[4], 0);
    EXPECT_EQ(dst[5], 0xAA);
    WriteGray1(gray, 10, 2, 0, dst, 3);
    EXPECT_EQ(dst[3], 0xFF) << "threshold 0: every pixel white";
    EXPECT_EQ(dst[4], 0xC0);

    uint8_t gray8[6] = {1, 2, 3, 4, 5, 6};
    uint8_t dst8[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    WriteGray8(gray8, 3, 2, dst8, 4);
    const uint8_t expected8[8] = {1, 2, 3, 9, 4, 5, 6, 9};
    EXPECT_EQ(std::vector<uint8_t>(dst8, dst8 + 8), std::vector<uint8_t>(expected8, expected8 + 8));
}

}  // namespace
