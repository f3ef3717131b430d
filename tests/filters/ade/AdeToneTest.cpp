// Tone table of the ADE filter: statistics, white point, curve, adjustments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AdePage.h"
#include "AdeTestPeer.h"
#include "filters/ade/AdeToneCurve.h"
#include "filters/ade/CVRX_ADE.h"

namespace {

using namespace vrx;
using vrxtest::DescOf;
using vrxtest::TestPage;

// `count` pixels at `level`, the rest of a width x height page at `rest`.
void TwoLevels(Histogram& h, uint32_t width, uint32_t height, int level, uint32_t count, int rest) {
    for (uint32_t& c : h) c = 0;
    h[level] = count;
    h[rest] += width * height - count;
}

TEST(AdeToneStatistics, TailCountIsWidthTimesFractionTimesHeight) {
    // (580 * 0.00025) * 200 = 28.999999999999996, so N = 28; the other order
    // of multiplication would give 29.
    Histogram h;
    TwoLevels(h, 580, 200, 10, 28, 200);
    LumaStatistics s = ReadLumaStatistics(h, 580, 200);
    EXPECT_EQ(s.black, 10);
    EXPECT_EQ(s.peak, 200);
    TwoLevels(h, 580, 200, 250, 28, 100);
    s = ReadLumaStatistics(h, 580, 200);
    EXPECT_EQ(s.white, 250);
    EXPECT_EQ(s.mean, (28 * 250 + (116000 - 28) * 100) / 116000);
}

TEST(AdeToneStatistics, SmallPageAndCappedBlack) {
    Histogram h;
    TwoLevels(h, 50, 50, 128, 2500, 128);
    LumaStatistics s = ReadLumaStatistics(h, 50, 50);
    EXPECT_EQ(s.black, 0) << "below 4,000 pixels N = 0";
    EXPECT_EQ(s.white, 255);

    TwoLevels(h, 580, 200, 100, 28, 180);
    EXPECT_EQ(ReadLumaStatistics(h, 580, 200).black, 75);

    TwoLevels(h, 10, 10, 7, 50, 9);  // a tie: the lowest level is the peak
    EXPECT_EQ(ReadLumaStatistics(h, 10, 10).peak, 7);
}

ADEParamRecord ToneParams() {
    ADEParamRecord p;
    p.gammaFactor = 1.0;
    p.colourBgGammaFactor = 1.0;
    return p;
}

TEST(AdeTonePoint, LightBackgroundMarginDoubledOnABrightPage) {
    ADEParamRecord p = ToneParams();
    p.whiteMargin = 5;
    p.meanLimit = 100;
    LumaStatistics s;
    s.peak = 240;
    s.white = 252;
    s.mean = 200;
    s.black = 20;
    TonePoint t = ChooseTonePoint(s, p, nullptr);
    EXPECT_EQ(t.whitePoint, 218) << "240 - min(10 - 240 + 252, 40)";
    EXPECT_EQ(t.exponent, 1.0 / ((218.0 / 198.0) * 1.0));
    EXPECT_FALSE(t.colouredBackground);

    p.meanLimit = 201;  // k = 1
    EXPECT_EQ(ChooseTonePoint(s, p, nullptr).whitePoint, 223);
    p.whiteMin = 230;
    EXPECT_EQ(ChooseTonePoint(s, p, nullptr).whitePoint, 230);
}

TEST(AdeTonePoint, DarkDominantPageAndWhitePointAtOrBelowBlack) {
    ADEParamRecord p = ToneParams();
    p.whiteMargin = 10;
    p.gammaFactor = 0.5;
    LumaStatistics s;
    s.peak = 40;
    s.mean = 40;
    s.white = 200;
    s.black = 30;
    TonePoint t = ChooseTonePoint(s, p, nullptr);
    EXPECT_EQ(t.whitePoint, 190);
    EXPECT_EQ(t.exponent, 1.0 / ((190.0 / 160.0) * 0.5));

    s.white = 35;  // 35 - 10 = 25 lies below black: moved just above it
    t = ChooseTonePoint(s, p, nullptr);
    EXPECT_EQ(t.whitePoint, 31);
    EXPECT_EQ(t.exponent, 1.0 / ((31.0 / 1.0) * 0.5));
}

TEST(AdeTonePoint, ColouredBackgroundHasItsOwnGamma) {
    ADEParamRecord p = ToneParams();
    p.bgCbTolerance = 10;
    p.bgCrTolerance = 10;
    p.colourBgGammaRef = 300;
    p.colourBgGammaFactor = 0.8;
    p.whiteMin = 100;
    LumaStatistics s;
    s.peak = 200;
    s.mean = 150;
    s.white = 250;
    ColourPeaks neutral{204 + 10, 204 - 10, 204, 204};
    EXPECT_FALSE(ChooseTonePoint(s, p, &neutral).colouredBackground) << "tolerance bounds are inclusive";

    ColourPeaks coloured{204 + 11, 204, 204, 204};
    TonePoint t = ChooseTonePoint(s, p, &coloured);
    EXPECT_TRUE(t.colouredBackground);
    EXPECT_EQ(t.whitePoint, 200);
    EXPECT_EQ(t.exponent, 1.0 / (300.0 / 200.0 * 0.8));

    p.colourBgGammaFactor = 5.0;
    EXPECT_EQ(ChooseTonePoint(s, p, &coloured).exponent, 0.5) << "g limited to 2";
    p.colourBgGammaFactor = 0.1;
    EXPECT_EQ(ChooseTonePoint(s, p, &coloured).exponent, 1.0) << "g limited to 1";
    s.peak = 0;
    s.mean = -1;  // keeps the peak above the mean
    p.whiteMin = 0;
    t = ChooseTonePoint(s, p, &coloured);
    EXPECT_EQ(t.exponent, 0.5) << "a peak of 0 gives g = 2";
    EXPECT_EQ(t.whitePoint, 1) << "and the white point moves above black";
}

TEST(AdeCurve, PowerCurveBetweenBlackAndWhite) {
    Curve curve;
    BuildCurve(10, TonePoint{110, 1.0, false}, curve);
    EXPECT_EQ(curve[0], -10);
    EXPECT_EQ(curve[9], -1);
    EXPECT_EQ(curve[10], 0);
    EXPECT_EQ(curve[60], 127);   // 0.5 * 255
    EXPECT_EQ(curve[255], 624);  // 2.45 * 255, limited only later
    BuildCurve(0, TonePoint{255, 0.5, false}, curve);
    EXPECT_EQ(curve[64], static_cast<int32_t>(std::pow(64.0 / 255.0, 0.5) * 255.0));
}

Curve& Identity(Curve& curve) {
    for (int32_t i = 0; i < 256; ++i) curve[i] = i;
    return curve;
}

TEST(AdeCurve, CallersContrastBrightnessAndGammaSwitch) {
    Curve curve;
    uint8_t table[kCurveLevels];
    ApplyCallerAdjustments(0, 0, 0, Identity(curve));
    for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(curve[i], i) << "no adjustment";

    ApplyCallerAdjustments(0, 100, 0, Identity(curve));  // c = 127, scale 255
    LimitToTable(curve, table);
    EXPECT_EQ(table[127], 0);
    EXPECT_EQ(table[128], 255);

    ApplyCallerAdjustments(0, -100, 0, Identity(curve));  // c = -127, scale 1/255
    EXPECT_EQ(curve[0], 127);
    EXPECT_EQ(curve[254], 127);
    EXPECT_EQ(curve[255], 128);

    ApplyCallerAdjustments(10, 50, 0, Identity(curve));  // c = 63, scale 255 / 129
    EXPECT_EQ(curve[100], static_cast<int32_t>((100 - 63) * (255.0 / 129.0) + 10));
    ApplyCallerAdjustments(-20, -50, 0, Identity(curve));  // c = -63
    EXPECT_EQ(curve[100], static_cast<int32_t>(100 * (129.0 / 255.0) + 43));

    Identity(curve);
    curve[0] = -5;
    ApplyCallerAdjustments(0, 0, 1, curve);
    EXPECT_EQ(curve[0], 0);
    EXPECT_EQ(curve[128], 145);
    EXPECT_EQ(curve[255], 255);
}

TEST(AdeCurve, ExtremeArgumentsGiveADefinedTable) {
    // Contrast and brightness beyond any sensible range, and curves whose
    // entries saturate: every conversion is limited, nothing overflows.
    Curve curve;
    uint8_t table[kCurveLevels];
    for (const int32_t contrast : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        for (const int32_t brightness : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
            BuildCurve(0, TonePoint{1, 100.0, false}, curve);
            EXPECT_EQ(curve[255], std::numeric_limits<int32_t>::max());
            ApplyCallerAdjustments(brightness, contrast, 1, curve);
            LimitToTable(curve, table);
        }
    }
}

class AdeToneStage : public testing::Test {
protected:
    CVRX_ADE ade;
    void SetUp() override {
        ASSERT_EQ(AdeTestPeer::SetMode(ade, 0), kOk);
        ADEParamRecord& p = AdeTestPeer::Param(ade);
        p.gammaFactor = 1.0;
        p.whiteMin = 255;
        p.sharpenStrength = 300;
    }
};

TEST_F(AdeToneStage, TinyGammaFactorGivesADefinedTable) {
    AdeTestPeer::Param(ade).gammaFactor = 0.01;  // exponent up to 100
    AdeTestPeer::Param(ade).whiteMin = 0;
    TestPage src(64, 64, 8);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) src.Gray(x, y) = static_cast<uint8_t>(x * 4);
    TestPage dst(64, 64, 8);
    ASSERT_EQ(AdeTestPeer::Planes(ade, src.bytes.data(), dst.bytes.data(), DescOf(src, dst)), kOk);
    ASSERT_EQ(AdeTestPeer::BuildTone(ade, 0, 0, 0), kOk);
    const uint8_t* table = AdeTestPeer::ToneTable(ade);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
    for (int i = 1; i < 256; ++i) EXPECT_LE(table[i - 1], table[i]);
}

TEST_F(AdeToneStage, ColouredBackgroundRaisesThisPagesStrengthOnly) {
    AdeTestPeer::Param(ade).bgCbTolerance = 5;
    AdeTestPeer::Param(ade).bgCrTolerance = 5;
    AdeTestPeer::Param(ade).colourBgGammaFactor = 1.0;
    TestPage yellow(40, 30, 24);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 40; ++x) yellow.SetColour(x, y, 250, 240, x % 8 == 0 ? 20 : 90);
    TestPage dst(40, 30, 24);
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(AdeTestPeer::Planes(ade, yellow.bytes.data(), dst.bytes.data(), DescOf(yellow, dst)), kOk);
        ASSERT_EQ(AdeTestPeer::BuildTone(ade, 0, 0, 0), kOk);
        EXPECT_EQ(AdeTestPeer::PageSharpenStrength(ade), 300 + 128) << "page " << page;
        EXPECT_EQ(AdeTestPeer::Param(ade).sharpenStrength, 300);
    }
    TestPage gray(40, 30, 24, 180);
    ASSERT_EQ(AdeTestPeer::Planes(ade, gray.bytes.data(), dst.bytes.data(), DescOf(gray, dst)), kOk);
    ASSERT_EQ(AdeTestPeer::BuildTone(ade, 0, 0, 0), kOk);
    EXPECT_EQ(AdeTestPeer::PageSharpenStrength(ade), 300);
}

}  // namespace

