// The tone curve before error diffusion: the stretch between dark point and
// page threshold, the caller's brightness and contrast, and the 16-bit
// offset.
#include <gtest/gtest.h>

#include "filters/aas/AasToneCurve.h"

namespace {

using namespace vrx;

struct Curve {
    ToneCurve levels;
    Curve(uint8_t dark, uint8_t threshold, int32_t brightness, int32_t contrast) {
        BuildAasToneCurve(dark, threshold, brightness, contrast, levels);
    }
};

TEST(AasToneCurve, EqualDarkPointAndThresholdGiveTheIdentity) {
    const Curve c(90, 90, 0, 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(c.levels[i], i);
}

TEST(AasToneCurve, StretchesDarkPointToThreshold) {
    const Curve c(20, 200, 0, 0);
    EXPECT_EQ(c.levels[0], 0);
    EXPECT_EQ(c.levels[19], 0);
    EXPECT_EQ(c.levels[20], 0);
    EXPECT_EQ(c.levels[110], 127) << "90 x 255/180 = 127.5, truncated";
    EXPECT_EQ(c.levels[200], 255);
    EXPECT_EQ(c.levels[255], 255);
    // 25 x (255.0 / 25) comes out just below 255 in double precision.
    EXPECT_EQ(Curve(0, 25, 0, 0).levels[25], 254);
    // A threshold below the dark point stretches from the threshold instead.
    const Curve inverted(200, 20, 0, 0);
    EXPECT_EQ(inverted.levels[110], 127);
}

TEST(AasToneCurve, BrightnessShiftsInProportionToTheCurvesTop) {
    EXPECT_EQ(Curve(90, 90, 40, 0).levels[0], 40) << "equal points: brightness as it is";
    EXPECT_EQ(Curve(90, 90, 40, 0).levels[215], 255);
    // base[255] = 235 x 255/180 = 332; 332 / 160 x 80 = 166.
    EXPECT_EQ(Curve(20, 200, 80, 0).levels[20], 166);
    EXPECT_EQ(Curve(90, 90, -30, 0).levels[29], 0);
}

TEST(AasToneCurve, OffsetIsTakenAsASigned16BitValue) {
    EXPECT_EQ(Curve(90, 90, 65536 + 10, 0).levels[0], 10);
    EXPECT_EQ(Curve(90, 90, 65536 - 10, 0).levels[100], 90);
}

TEST(AasToneCurve, ContrastSteepensOrFlattensAboutTheMiddle) {
    const Curve hard(90, 90, 0, 100);
    EXPECT_EQ(hard.levels[127], 0);
    EXPECT_EQ(hard.levels[128], 255) << "slope 255 about base level 127";
    const Curve flat(90, 90, 0, -100);
    EXPECT_EQ(flat.levels[0], 127);
    EXPECT_EQ(flat.levels[254], 127);
    EXPECT_EQ(flat.levels[255], 128) << "slope 1/255 about b + 127";
    // c = 63: slope 255 / 129, origin 63.
    const Curve half(90, 90, 0, 50);
    EXPECT_EQ(half.levels[63], 0);
    EXPECT_EQ(half.levels[128], 128);
    EXPECT_EQ(half.levels[192], 255);
}

TEST(AasToneCurve, ExtremeArgumentsStayDefined) {
    for (const int32_t v : {INT32_MIN, INT32_MAX}) {
        const Curve a(20, 200, v, v);
        const Curve b(90, 90, v, v == INT32_MIN ? INT32_MAX : INT32_MIN);
        EXPECT_LE(a.levels[0], 255);
        EXPECT_LE(b.levels[0], 255);
    }
}

}  // namespace
