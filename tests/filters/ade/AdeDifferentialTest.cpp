// The filter against the plain second implementation in AdeReference.cpp, on
// random scan-like pages and random parameter records: the destination must
// match byte for byte, and the padding after each row must stay as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "AdePage.h"
#include "AdeRecord.h"
#include "AdeReference.h"
#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace {

using namespace vrxtest;

constexpr int kCases = 240;
// Fills both pages before any pixel is set, so a padding byte with another value later must have
// been written by the filter.
constexpr uint8_t kPadding = 0x5A;

// Takes the engine's raw output modulo the span. The standard fixes the sequence of mt19937 but
// not that of its distributions, so a case number names the same page and record with every
// standard library.
class Random {
public:
    explicit Random(uint32_t seed) : rng_(seed) {}
    // Both ends are included: In(0, 3) takes the remainder by 4 and gives 0 to 3. lo must not
    // exceed hi, and the span must fit in 32 signed bits.
    int32_t In(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng_() % static_cast<uint32_t>(hi - lo + 1)); }
    int16_t In16(int32_t lo, int32_t hi) { return static_cast<int16_t>(In(lo, hi)); }

private:
    std::mt19937 rng_;
};

// The record has to be one the filter accepts, or the case ends before any pixel is compared: mode
// stays within 0 to 3, gammaFactor above 0 and the kernel within 0 to 2. Each draw advances the
// shared generator, so adding, dropping or moving one changes all the cases that follow.
AdeFields RandomFields(Random& r) {
    AdeFields f;
    f.mode = r.In16(0, 3);
    f.chromaGain = r.In16(-300, 600);
    f.varianceThreshold = r.In16(0, 300);
    f.lineThreshold = r.In16(-40, 300);
    f.alongLineMin = r.In16(-300, 10);
    f.alongLineMax = r.In16(-10, 300);
    f.neutralCb = r.In16(0, 40);
    f.neutralCr = r.In16(0, 40);
    f.smoothingLevel = FlatTable(r.In16(0, 20));
    f.cbFactor = r.In16(40, 260);
    f.crFactor = r.In16(40, 260);
    f.darkening = r.In16(0, 80);
    f.neighbourOffset = r.In16(-40, 40);
    f.bgCbTolerance = r.In16(0, 40);
    f.bgCrTolerance = r.In16(0, 40);
    f.colourBgGammaRef = r.In16(0, 400);
    f.whiteMargin = r.In16(0, 30);
    f.meanLimit = r.In16(80, 250);
    f.whiteMin = r.In16(100, 255);
    f.gammaFactor = r.In16(40, 250);
    f.colourBgGammaFactor = r.In16(40, 250);
    f.sharpenStrength = FlatTable(r.In16(-300, 1500));
    f.sharpenKernel = FlatTable(r.In16(0, 2));
    return f;
}

// A page that looks like a small scan: an uneven paper tone (sometimes
// tinted), noise, dark strokes and now and then a coloured stroke.
TestPage RandomPage(Random& r, uint16_t bits) {
    const uint32_t w = static_cast<uint32_t>(r.In(1, 120));
    const uint32_t h = static_cast<uint32_t>(r.In(1, 90));
    TestPage page(w, h, bits, kPadding, static_cast<uint32_t>(r.In(0, 5)));
    const int32_t paper = r.In(120, 250);
    // Braced initialisers are evaluated left to right, so the three draws have a fixed order; as
    // function arguments they would not.
    const int32_t tint[3] = {r.In(-40, 10), r.In(-20, 10), r.In(-40, 10)};
    const int32_t noise = r.In(0, 30);
    const int32_t strokes = r.In(0, 6);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // The ramp takes 0 to 22 off the paper tone. The noise is drawn even when its range is
            // 0.
            int32_t base = paper - static_cast<int32_t>((x + y) % 23) + r.In(-noise, noise);
            // Vertical strokes are two pixels wide and repeat every 7 + strokes columns, 8 to 13;
            // horizontal ones lie on rows 3, 14, 25 and so on. With strokes at 0 the page is bare
            // paper.
            const bool stroke = strokes > 0 && (x % static_cast<uint32_t>(7 + strokes) < 2 || y % 11 == 3);
            if (stroke) base = r.In(0, 90);
            if (bits == 8) {
                page.Gray(x, y) = static_cast<uint8_t>(std::clamp(base, 0, 255));
                continue;
            }
            // An even stroke count colours all strokes of the page, an odd one leaves them all
            // neutral. Only byte 0 is raised, which is red or blue depending on the byte order
            // drawn for the case.
            const bool red = stroke && strokes % 2 == 0;
            uint8_t c[3];
            for (int k = 0; k < 3; ++k) c[k] = static_cast<uint8_t>(std::clamp(base + (stroke ? 0 : tint[k]), 0, 255));
            if (red) c[0] = static_cast<uint8_t>(r.In(150, 255));
            page.SetColour(x, y, c[0], c[1], c[2]);
        }
    return page;
}

// Without padding the inner loop has nothing to visit and the answer is true.
bool PaddingKept(const TestPage& page) {
    const uint32_t used = page.width * page.bits / 8;
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = used; x < page.rowBytes; ++x)
            if (page.bytes[static_cast<size_t>(y) * page.rowBytes + x] != kPadding) return false;
    return true;
}

class AdeDifferential : public FilesBesideLibraryTest {};

TEST_F(AdeDifferential, MatchesThePlainImplementationOnRandomPages) {
    // One generator runs through all cases, so a failing case can be repeated only after the draws
    // of the cases before it.
    Random r(20261222);
    for (int i = 0; i < kCases; ++i) {
        const AdeFields fields = RandomFields(r);
        const uint32_t classify = static_cast<uint32_t>(r.In(0, 3) != 0);  // mostly on
        const uint32_t bgrOrder = static_cast<uint32_t>(r.In(0, 1));
        const uint16_t bits = r.In(0, 1) != 0 ? 24 : 8;
        const int32_t brightness = r.In(-40, 40);
        const int32_t contrast = r.In(-100, 100);
        const int32_t gammaSwitch = r.In(0, 2);
        const TestPage src = RandomPage(r, bits);
        TestPage dst(src.width, src.height, bits, kPadding, src.rowBytes - src.width * bits / 8);

        // The file must be in place before the handle is created, since set-up reads record 1 from
        // it.
        WriteParamFile(AdeParamFile(fields));
        const uint32_t cfg[5] = {1, 300, classify, 0, bgrOrder};
        VRXHandle handle = nullptr;
        ASSERT_EQ(VRXADENew2(cfg, nullptr, &handle), VRX_OK) << "case " << i;
        const VRXImageDesc desc = DescOf(src, dst);
        const uint32_t result = VRXADEDo2(src.bytes.data(), dst.bytes.data(), &desc, brightness, contrast,
                                          gammaSwitch, handle);
        // Deleted before the result is asserted, because a failing ASSERT leaves the test at once
        // and would leak the handle.
        EXPECT_EQ(VRXADEDelete2(handle), VRX_OK);
        ASSERT_EQ(result, VRX_OK) << "case " << i;

        AdeReferenceInput in;
        in.fields = &fields;
        in.classify = classify;
        in.bgrOrder = bgrOrder;
        in.width = src.width;
        in.height = src.height;
        in.bits = bits;
        in.src = src.bytes.data();
        in.srcRowBytes = src.rowBytes;
        in.brightness = brightness;
        in.contrast = contrast;
        in.gammaSwitch = gammaSwitch;
        // The reference page is packed, so its rows are `used` bytes apart while those of dst are
        // rowBytes apart.
        const std::vector<uint8_t> expected = AdeReferencePage(in);
        const uint32_t used = src.width * bits / 8;
        for (uint32_t y = 0; y < src.height; ++y)
            for (uint32_t x = 0; x < used; ++x)
                ASSERT_EQ(dst.bytes[static_cast<size_t>(y) * dst.rowBytes + x], expected[static_cast<size_t>(y) * used + x])
                    << "case " << i << " (" << src.width << " x " << src.height << ", " << bits << " bit, mode "
                    << fields.mode << ", kernel " << fields.sharpenKernel.values[0] << ", classify " << classify
                    << ") byte " << x << " of row " << y;
        ASSERT_TRUE(PaddingKept(dst)) << "case " << i;
    }
}

}  // namespace
