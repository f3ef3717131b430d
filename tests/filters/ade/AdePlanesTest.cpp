// Planes of the ADE filter: splitting a page and writing it back.
#include <gtest/gtest.h>

#include "AdePage.h"
#include "AdeTestPeer.h"
#include "filters/ade/CVRX_ADE.h"

namespace {

using namespace vrx;
using vrxtest::DescOf;
using vrxtest::TestPage;

// A page of one pixel, split into planes by the constructor. Tests may then change the planes or
// the record before Written() rebuilds the pixel. The filter keeps the destination address it got
// at the split, so dst must not be reallocated in between.
struct ColourPage {
    CVRX_ADE ade;
    TestPage src{1, 1, 24};
    TestPage dst{1, 1, 24};

    // The mode is set before the split because it selects the luminance weights. Checks here are
    // EXPECT, since ASSERT cannot return from a constructor.
    ColourPage(int16_t mode, uint32_t bgrOrder, uint8_t b0, uint8_t b1, uint8_t b2) {
        EXPECT_EQ(AdeTestPeer::SetMode(ade, mode), kOk);
        AdeTestPeer::SetSwitches(ade, 0, bgrOrder);
        src.SetColour(0, 0, b0, b1, b2);
        EXPECT_EQ(AdeTestPeer::Planes(ade, src.bytes.data(), dst.bytes.data(), DescOf(src, dst)), kOk);
    }
    int Luma() { return AdeTestPeer::Luma(ade)[0]; }
    int Cb() { return AdeTestPeer::Cb(ade)[0]; }
    int Cr() { return AdeTestPeer::Cr(ade)[0]; }
    std::vector<uint8_t> Written() {
        AdeTestPeer::Write(ade);
        return dst.bytes;
    }
};

// Luminance is 306 * 255 / 1024 = 76, so Cr = 255 - 76 and Cb = 0 - 76. Adding them back gives 255
// for red and 0 for blue.
TEST(AdePlanes, Mode2RedPixelRoundTrip) {
    ColourPage page(2, 0, 255, 0, 0);
    EXPECT_EQ(page.Luma(), 76);
    EXPECT_EQ(page.Cr(), 179);
    EXPECT_EQ(page.Cb(), -76);
    EXPECT_EQ(page.Written(), (std::vector<uint8_t>{255, 0, 0})) << "the negative green sum gives 0";
}

TEST(AdePlanes, ByteOrderSwapsFirstAndThirdByteBothWays) {
    ColourPage rgb(2, 0, 200, 50, 10);
    ColourPage bgr(2, 1, 10, 50, 200);
    EXPECT_EQ(rgb.Luma(), bgr.Luma());
    EXPECT_EQ(rgb.Cb(), bgr.Cb());
    EXPECT_EQ(rgb.Cr(), bgr.Cr());
    EXPECT_EQ(rgb.Cr(), 200 - rgb.Luma()) << "red is the first byte in RGB order";
    std::vector<uint8_t> forward = rgb.Written();
    std::vector<uint8_t> backward = bgr.Written();
    EXPECT_EQ(forward[0], backward[2]);
    EXPECT_EQ(forward[1], backward[1]);
    EXPECT_EQ(forward[2], backward[0]);
}

// The differences are taken from green as well: 250 - 140 = 110 and 10 - 140 = -130.
TEST(AdePlanes, Mode3TakesGreenAsLuminanceAndRebuildsGreenFromIt) {
    ColourPage page(3, 0, 10, 140, 250);
    EXPECT_EQ(page.Luma(), 140);
    EXPECT_EQ(page.Cb(), 110);
    EXPECT_EQ(page.Cr(), -130);
    AdeTestPeer::Cb(page.ade)[0] = -200;  // green does not depend on the differences
    AdeTestPeer::Cr(page.ade)[0] = 90;
    EXPECT_EQ(page.Written()[1], 140);
}

TEST(AdePlanes, ChromaGainScalesTheDifferencesWithoutOverflow) {
    // Mode 1 rebuilds green with coefficients of 1012: with a gain of 30000
    // the green sum is about 5.4e9 before the shift, beyond 32 bits.
    ColourPage page(1, 0, 0, 255, 0);
    // Set after the split, because the gain is applied only when writing. It adds to 1024, so the
    // differences are multiplied by 31024 / 1024.
    AdeTestPeer::Param(page.ade).chromaGain = 30000;
    const int y = page.Luma();
    EXPECT_EQ(y, 85);
    // Cr = Cb = -85: red and blue sums are negative, green saturates.
    EXPECT_EQ(page.Written(), (std::vector<uint8_t>{0, 255, 0}));

    ColourPage half(0, 0, 200, 100, 50);
    AdeTestPeer::Param(half.ade).chromaGain = -512;  // differences at half strength
    const int64_t Y = half.Luma(), cb = half.Cb(), cr = half.Cr();
    const int64_t g = 512;
    std::vector<uint8_t> out = half.Written();
    EXPECT_EQ(out[0], (cr * g + Y * 1024) >> 10);
    // Green multiplies two factors scaled by 1024, the coefficient and the gain, hence the shift
    // by 20 where red and blue need 10.
    EXPECT_EQ(out[1], (Y * 1048576 - (cr * 344 + cb * 344) * g) >> 20);
    EXPECT_EQ(out[2], (cb * g + Y * 1024) >> 10);
}

// Source rows are 5 bytes long and destination rows 7, so a step taken from the wrong side would
// misplace the second row.
TEST(AdePlanes, GrayRowsKeepTheDestinationPadding) {
    CVRX_ADE ade;
    TestPage src(3, 2, 8, 0, 2);
    TestPage dst(3, 2, 8, 0xEE, 4);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) src.Gray(x, y) = static_cast<uint8_t>(10 * y + x);
    src.bytes[3] = 0x77;  // source padding is not read into the plane
    ASSERT_EQ(AdeTestPeer::Planes(ade, src.bytes.data(), dst.bytes.data(), DescOf(src, dst)), kOk);
    // The plane is packed: index 3 is the first pixel of row 1, not the padding byte 0x77.
    EXPECT_EQ(AdeTestPeer::Luma(ade)[3], 10);
    AdeTestPeer::Write(ade);
    EXPECT_EQ(dst.bytes, (std::vector<uint8_t>{0, 1, 2, 0xEE, 0xEE, 0xEE, 0xEE, 10, 11, 12, 0xEE, 0xEE, 0xEE, 0xEE}));
}

}  // namespace
