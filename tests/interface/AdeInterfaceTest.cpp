// The ADE family through the public header: argument checks, result codes,
// handle and slot lifecycle, and pages whose output follows from the filter's
// rules.
#include <gtest/gtest.h>

#include <vector>

#include "../filters/ade/AdePage.h"
#include "../filters/ade/AdeRecord.h"
#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace {

using vrxtest::AdeFields;
using vrxtest::AdeParamFile;
using vrxtest::DescOf;
using vrxtest::FlatTable;
using vrxtest::ParamFileBuilder;
using vrxtest::RecordBuilder;
using vrxtest::TestPage;
using vrxtest::WriteParamFile;

// Exercises the ADE calls end to end: a record goes into a parameter file beside the library, a
// handle is created from it, pages are run, and result codes and output bytes are compared. The
// file has to be in place before creation, because set-up fails without it. Two routes are
// covered, the caller's own handle and the library's single slot, and the fixture releases both
// after each test. Buffers prefilled with this byte value show whether a call wrote where it
// should not.
constexpr uint8_t kUntouched = 0xA5;

class AdeInterface : public vrxtest::FilesBesideLibraryTest {
protected:
    // Entry 0 selects the section of the parameter file, entry 2 is the classification switch and
    // entry 4 the byte order of colour pixels. Edits stay in force for the rest of the test.
    uint32_t cfg[5] = {1, 300, 0, 0, 0};
    VRXHandle handle = nullptr;

    void TearDown() override {
        // A test that deletes the handle itself must set it back to null, or it would be deleted a
        // second time here.
        if (handle != nullptr) {
            EXPECT_EQ(VRXADEDelete2(handle), VRX_OK);
        }
        // The result is ignored because the slot is empty after most tests and the call then
        // reports an error.
        VRXADEDelete();
        FilesBesideLibraryTest::TearDown();
    }
    // Writes the record and creates a handle from it.
    void Create(const AdeFields& fields, uint32_t classify = 0, uint32_t bgrOrder = 0) {
        WriteParamFile(AdeParamFile(fields));
        cfg[2] = classify;
        cfg[4] = bgrOrder;
        // The old value of the handle is overwritten, so a test that calls Create again must
        // delete the first handle beforehand. A failed assertion here leaves Create only; the
        // calling test carries on.
        ASSERT_EQ(VRXADENew2(cfg, nullptr, &handle), VRX_OK);
    }
    // Returns the code instead of asserting it, so a test can also expect a failure. The three
    // numbers are the caller's brightness, contrast and gamma switch, and zeros leave the tone
    // alone.
    uint32_t Run(const TestPage& src, TestPage& dst, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0) {
        const VRXImageDesc d = DescOf(src, dst);
        return VRXADEDo2(src.bytes.data(), dst.bytes.data(), &d, a0, a1, a2, handle);
    }
};

// The number in each code is the position of the offending argument. Where several arguments are
// bad, the lowest position is reported.
TEST_F(AdeInterface, ArgumentChecksInPositionOrder) {
    EXPECT_EQ(VRXADENew2(nullptr, nullptr, nullptr), VRX_ERR_ARG(1));
    // The second argument is null as well, yet code 3 comes back: null is accepted there, as
    // Create relies on.
    EXPECT_EQ(VRXADENew2(cfg, nullptr, nullptr), VRX_ERR_ARG(3));
    EXPECT_EQ(VRXADENew(nullptr, nullptr), VRX_ERR_ARG(1));
    EXPECT_EQ(VRXADEDelete2(nullptr), VRX_ERR_ARG(1));

    Create(AdeFields());
    TestPage src(4, 4, 8), dst(4, 4, 8);
    const VRXImageDesc d = DescOf(src, dst);
    EXPECT_EQ(VRXADEDo2(nullptr, dst.bytes.data(), &d, 0, 0, 0, nullptr), VRX_ERR_ARG(1)) << "source before handle";
    EXPECT_EQ(VRXADEDo2(src.bytes.data(), nullptr, &d, 0, 0, 0, handle), VRX_ERR_ARG(2));
    EXPECT_EQ(VRXADEDo2(src.bytes.data(), dst.bytes.data(), nullptr, 0, 0, 0, handle), VRX_ERR_ARG(3));
    EXPECT_EQ(VRXADEDo2(src.bytes.data(), dst.bytes.data(), &d, 0, 0, 0, nullptr), VRX_ERR_ARG(7));
    // The same arguments with nothing missing succeed, so the codes above come from the null
    // pointers and not from the page or record.
    EXPECT_EQ(VRXADEDo2(src.bytes.data(), dst.bytes.data(), &d, 0, 0, 0, handle), VRX_OK);
}

TEST_F(AdeInterface, ClassificationSwitchOutsideZeroAndOneLeavesALiveHandle) {
    WriteParamFile(AdeParamFile(AdeFields()));
    cfg[2] = 2;
    // Set-up reports the error but has already stored a handle, which the caller still owns and
    // must delete.
    EXPECT_EQ(VRXADENew2(cfg, nullptr, &handle), VRX_ERR_PARAM);
    ASSERT_NE(handle, nullptr);
    // The library keeps no failed mark: a page still runs on the handle.
    TestPage src(6, 5, 24, 90), dst(6, 5, 24);
    EXPECT_EQ(Run(src, dst), VRX_OK);
    EXPECT_EQ(VRXADEDelete2(handle), VRX_OK);
    handle = nullptr;
}

// Whatever makes the file unusable, creation gives the same code and still hands out a handle that
// has to be deleted.
TEST_F(AdeInterface, UnusableParameterFilesGive512) {
    struct Case {
        const char* what;
        vrxtest::Bytes file;
    };
    // The configuration asks for section 1. The looping chain holds only sections 7 and 8 and
    // leads back on itself, so a search without an end condition would never return. The last two
    // records are complete but carry a value that set-up refuses.
    const Case cases[] = {
        {"missing file", {}},
        {"missing section", AdeParamFile(AdeFields(), 2)},
        {"short record", AdeParamFile(AdeFields(), 1, vrxtest::kAdeFieldCount - 1)},
        {"looping chain", ParamFileBuilder()
                              .Section(7, vrxtest::kAdeRecordIndex, vrxtest::AdeRecord(AdeFields()))
                              .Section(8, vrxtest::kAdeRecordIndex, vrxtest::AdeRecord(AdeFields()))
                              .LoopBack()
                              .Build()},
        {"mode 4", [] {
             AdeFields f;
             f.mode = 4;
             return AdeParamFile(f);
         }()},
        {"gamma factor 0", [] {
             AdeFields f;
             f.gammaFactor = 0;
             return AdeParamFile(f);
         }()},
    };
    for (const Case& c : cases) {
        // An empty byte list stands for no file at all, so any file left beside the library is
        // removed instead of being replaced by one of zero length.
        if (c.file.empty()) vrxtest::RemoveBesideLibrary("TqVRX.prm");
        else WriteParamFile(c.file);
        // A local handle, null again for each case, proves that this very call stored one.
        VRXHandle h = nullptr;
        EXPECT_EQ(VRXADENew2(cfg, nullptr, &h), VRX_ERR_PARAM) << c.what;
        ASSERT_NE(h, nullptr) << c.what;
        EXPECT_EQ(VRXADEDelete2(h), VRX_OK) << c.what;
    }
}

TEST_F(AdeInterface, SingleSlotLifecycle) {
    // Empties the slot whatever state it was in, so the empty-slot checks below do not depend on
    // earlier tests.
    VRXADEDelete();
    TestPage src(4, 4, 8, 50), dst(4, 4, 8);
    const VRXImageDesc d = DescOf(src, dst);
    EXPECT_EQ(VRXADEDo(src.bytes.data(), dst.bytes.data(), &d, 0, 0, 0), VRX_ERR_MEMORY) << "empty slot";
    EXPECT_EQ(VRXADEDelete(), VRX_ERR_MEMORY);

    WriteParamFile(AdeParamFile(AdeFields()));
    ASSERT_EQ(VRXADENew(cfg, nullptr), VRX_OK);
    // Creating twice without a delete is allowed. The slot holds one handle, which is why a single
    // delete further down succeeds and the next one finds it empty.
    ASSERT_EQ(VRXADENew(cfg, nullptr), VRX_OK) << "the earlier handle is released, not leaked";
    EXPECT_EQ(VRXADEDo(src.bytes.data(), dst.bytes.data(), &d, 0, 0, 0), VRX_OK);
    EXPECT_EQ(dst.bytes, src.bytes);
    EXPECT_EQ(VRXADEDo(nullptr, dst.bytes.data(), &d, 0, 0, 0), VRX_ERR_ARG(1));
    EXPECT_EQ(VRXADEDelete(), VRX_OK);
    EXPECT_EQ(VRXADEDelete(), VRX_ERR_MEMORY);

    cfg[2] = 2;  // a failed set-up still fills the slot
    EXPECT_EQ(VRXADENew(cfg, nullptr), VRX_ERR_PARAM);
    // Success here shows that the failed creation left something in the slot to release.
    EXPECT_EQ(VRXADEDelete(), VRX_OK);
}

// Each case starts from a valid 8 by 6 gray descriptor and spoils it, so the code can be traced to
// that change.
TEST_F(AdeInterface, RejectedDescriptorsLeaveTheDestination) {
    Create(AdeFields());
    TestPage src(8, 6, 8, 77);
    struct Case {
        const char* what;
        void (*change)(VRXImageDesc&);
        uint32_t expected;
    };
    // The last two cases fix the order of the checks. An empty page with sound rows gives the
    // memory code, but an empty page whose rows are also too short gives the parameter code, so
    // row length is judged first.
    const Case cases[] = {
        {"widths differ", [](VRXImageDesc& d) { d.srcWidth = 7; }, VRX_ERR_PARAM},
        {"heights differ", [](VRXImageDesc& d) { d.dstHeight = 5; }, VRX_ERR_PARAM},
        {"8 to 24 bits", [](VRXImageDesc& d) { d.dstBitCount = 24; }, VRX_ERR_PARAM},
        {"16 bits", [](VRXImageDesc& d) { d.srcBitCount = d.dstBitCount = 16; }, VRX_ERR_PARAM},
        {"1 bit", [](VRXImageDesc& d) { d.srcBitCount = d.dstBitCount = 1; }, VRX_ERR_PARAM},
        {"rows shorter than a row of pixels", [](VRXImageDesc& d) { d.dstRowBytes = 7; }, VRX_ERR_PARAM},
        {"zero width", [](VRXImageDesc& d) { d.srcWidth = d.dstWidth = 0; }, VRX_ERR_MEMORY},
        {"zero height and short rows", [](VRXImageDesc& d) { d.srcHeight = d.dstHeight = 0, d.srcRowBytes = 1; },
         VRX_ERR_PARAM},
    };
    for (const Case& c : cases) {
        // A fresh destination per case keeps a stray write in one case from showing up in the
        // next.
        TestPage dst(8, 6, 8, kUntouched);
        VRXImageDesc d = DescOf(src, dst);
        c.change(d);
        EXPECT_EQ(VRXADEDo2(src.bytes.data(), dst.bytes.data(), &d, 0, 0, 0, handle), c.expected) << c.what;
        EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), kUntouched)) << c.what;
    }
}

// The two pages have different padding, 3 and 5 bytes, giving rows of 40 and 42 bytes. A filter
// using one row length for both would shift every row after the first.
TEST_F(AdeInterface, NeutralRecordPassesGrayPagesThroughAndKeepsPadding) {
    Create(AdeFields());
    TestPage src(37, 23, 8, 0, 3);
    // The pattern runs through the source padding too, so padding bytes copied by mistake would
    // show in the destination. Values wrap at 256: byte 7 is 259 + 1 = 260, stored as 4.
    for (size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
    TestPage dst(37, 23, 8, kUntouched, 5);
    ASSERT_EQ(Run(src, dst), VRX_OK);
    for (uint32_t y = 0; y < 23; ++y) {
        for (uint32_t x = 0; x < 37; ++x) ASSERT_EQ(dst.Gray(x, y), src.Gray(x, y)) << x << "," << y;
        for (uint32_t x = 37; x < 42; ++x) ASSERT_EQ(dst.bytes[y * dst.rowBytes + x], kUntouched);
    }
}

TEST_F(AdeInterface, ColourPagesRoundTripInBothByteOrders) {
    AdeFields f;
    f.mode = 2;
    Create(f);
    TestPage red(3, 2, 24), out(3, 2, 24);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) red.SetColour(x, y, 255, 0, 0);
    // Red is rebuilt as 76 + 179 = 255 and blue as 76 - 76 = 0, so this colour survives the
    // conversion without a rounding loss.
    ASSERT_EQ(Run(red, out), VRX_OK);
    EXPECT_EQ(out.bytes, red.bytes) << "luma 76, Cr 179, Cb -76 rebuild (255, 0, 0)";

    // The same bytes read as blue, green, red swap the first and third byte
    // in both directions.
    AdeFields gain = f;
    gain.chromaGain = 200;
    TestPage rgb(5, 4, 24), bgr(5, 4, 24), outRgb(5, 4, 24), outBgr(5, 4, 24);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            // The ranges are 30 to 190, 20 to 170 and 80 to 200, so nothing wraps in the casts.
            const uint8_t r = static_cast<uint8_t>(40 * x + 30), g = static_cast<uint8_t>(50 * y + 20),
                          b = static_cast<uint8_t>(200 - 30 * x);
            rgb.SetColour(x, y, r, g, b);
            bgr.SetColour(x, y, b, g, r);
        }
    EXPECT_EQ(VRXADEDelete2(handle), VRX_OK);
    handle = nullptr;
    Create(gain, 0, 0);
    ASSERT_EQ(Run(rgb, outRgb), VRX_OK);
    EXPECT_EQ(VRXADEDelete2(handle), VRX_OK);
    handle = nullptr;
    // Same record and same colours as the run before; only the byte order differs, so the results
    // must mirror each other.
    Create(gain, 0, 1);
    ASSERT_EQ(Run(bgr, outBgr), VRX_OK);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(outRgb.Pixel(x, y)[0], outBgr.Pixel(x, y)[2]);
            EXPECT_EQ(outRgb.Pixel(x, y)[1], outBgr.Pixel(x, y)[1]);
            EXPECT_EQ(outRgb.Pixel(x, y)[2], outBgr.Pixel(x, y)[0]);
        }
    // Without this check the comparison above would also pass if the filter merely copied its
    // input.
    EXPECT_NE(outRgb.bytes, rgb.bytes) << "the chroma gain changed the colours";
}

TEST_F(AdeInterface, Mode3KeepsGreen) {
    AdeFields f;
    f.mode = 3;
    // A strong gain acts on the colour differences, so unchanged green is a property of the mode
    // and not of a neutral record.
    f.chromaGain = 300;
    Create(f);
    TestPage src(6, 6, 24), dst(6, 6, 24);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x) src.SetColour(x, y, static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 40 + 10), 90);
    ASSERT_EQ(Run(src, dst), VRX_OK);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(dst.Pixel(x, y)[1], src.Pixel(x, y)[1]);
}

// The line is one pixel wide on white paper, and classification is switched on so that the
// darkening applies to it.
TEST_F(AdeInterface, ThinLineIsDarkenedAndItsSurroundKept) {
    struct Case {
        int16_t darkening;
        uint8_t line;
    };
    // The darkening is subtracted from the line's level: 100 - 30 = 70, while 100 - 200 falls
    // below zero and is held at 0.
    for (const Case c : {Case{30, 70}, Case{200, 0}}) {
        AdeFields f;
        f.darkening = c.darkening;
        Create(f, 1);
        TestPage src(9, 12, 8, 255), dst(9, 12, 8);
        for (uint32_t y = 0; y < 12; ++y) src.Gray(4, y) = 100;
        ASSERT_EQ(Run(src, dst), VRX_OK);
        for (uint32_t y = 0; y < 12; ++y)
            for (uint32_t x = 0; x < 9; ++x) EXPECT_EQ(dst.Gray(x, y), x == 4 ? c.line : 255) << x << "," << y;
        EXPECT_EQ(VRXADEDelete2(handle), VRX_OK);
        handle = nullptr;
    }
}

TEST_F(AdeInterface, SmallPagesStayWithinThemselves) {
    // Every window, neighbour and kernel position is clamped into the page.
    AdeFields f;
    f.sharpenStrength = FlatTable(700);
    f.sharpenKernel = FlatTable(2);
    f.smoothingLevel = FlatTable(20);
    Create(f, 1);
    // The sizes include pages one pixel wide or high and a single pixel, where most neighbours lie
    // outside the page.
    for (const auto& [w, h] : {std::pair{1u, 1u}, {1u, 7u}, {7u, 1u}, {2u, 2u}, {3u, 6u}, {6u, 3u}}) {
        for (const uint16_t bits : {uint16_t{8}, uint16_t{24}}) {
            TestPage flat(w, h, bits, 77), dst(w, h, bits);
            ASSERT_EQ(Run(flat, dst), VRX_OK);
            // Sharpening and smoothing have nothing to act on when every pixel is equal, so the
            // flat page must come back byte for byte.
            EXPECT_EQ(dst.bytes, flat.bytes) << w << "x" << h << " " << bits;
            TestPage spotted(w, h, bits, 200), out(w, h, bits);
            // A dark value in the first corner gives the filters a real difference at the edge.
            // Only the result code is checked for this page.
            spotted.bytes[0] = 0;
            EXPECT_EQ(Run(spotted, out), VRX_OK);
        }
    }
}

TEST_F(AdeInterface, CallersToneArguments) {
    struct Case {
        int32_t brightness, contrast, gammaSwitch;
        uint8_t in, out;
    };
    // Brightness is added and clamped: 128 + 10 = 138, and 128 - 200 becomes 0. Contrast 100
    // splits the levels between 127 and 128, and -100 gives 127 for an input of 10. Contrast 50
    // doubles the distance from the middle: 100 is 27 below 127 and ends 54 below it, at 73. Gamma
    // switch 1 lifts 128 to 145, while 2 leaves it.
    const Case cases[] = {
        {0, 0, 0, 128, 128},   {10, 0, 0, 128, 138},    {-200, 0, 0, 128, 0},
        {0, 100, 0, 127, 0},   {0, 100, 0, 128, 255},   {0, -100, 0, 10, 127},
        {0, 0, 1, 128, 145},   {0, 0, 2, 128, 128},     {0, 50, 0, 100, 73},
    };
    // One handle serves all cases, so a tone setting that lingered from an earlier call would
    // upset a later one.
    Create(AdeFields());
    for (const Case& c : cases) {
        TestPage src(10, 10, 8, c.in), dst(10, 10, 8);
        ASSERT_EQ(Run(src, dst, c.brightness, c.contrast, c.gammaSwitch), VRX_OK);
        EXPECT_EQ(dst.Gray(3, 3), c.out) << c.brightness << " " << c.contrast << " " << c.gammaSwitch;
    }
}

TEST_F(AdeInterface, TinyGammaFactorStillGivesAPage) {
    AdeFields f;
    // Set-up refuses 0, as tested above, but accepts 1, which makes the gamma curve extreme.
    f.gammaFactor = 1;
    f.whiteMin = 0;
    f.whiteMargin = 50;
    Create(f, 1);
    TestPage src(40, 30, 8), dst(40, 30, 8);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 40; ++x) src.Gray(x, y) = static_cast<uint8_t>((x * 6 + y) % 256);
    EXPECT_EQ(Run(src, dst), VRX_OK);
    EXPECT_EQ(Run(src, dst, 3, 7, 1), VRX_OK);
}

TEST_F(AdeInterface, Kernel0SpotAndUnknownKernel) {
    AdeFields f;
    f.sharpenStrength = FlatTable(1024);
    Create(f);
    TestPage src(5, 5, 8, 100), dst(5, 5, 8);
    // The spot stands 100 above its surround. Its four direct neighbours drop by that amount to 0,
    // the spot itself is held at 255, and the diagonal pixels keep 100.
    src.Gray(2, 2) = 200;
    ASSERT_EQ(Run(src, dst), VRX_OK);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            const bool centre = x == 2 && y == 2;
            const bool beside = (x == 2 && (y == 1 || y == 3)) || (y == 2 && (x == 1 || x == 3));
            EXPECT_EQ(dst.Gray(x, y), centre ? 255 : beside ? 0 : 100) << x << "," << y;
        }

    EXPECT_EQ(VRXADEDelete2(handle), VRX_OK);
    handle = nullptr;
    f.sharpenKernel = FlatTable(3);
    Create(f);
    TestPage untouched(5, 5, 8, kUntouched);
    // Creation accepts the unknown kernel number; it is refused only when a page is run, and
    // before the destination is written.
    EXPECT_EQ(Run(src, untouched), VRX_ERR_PARAM);
    EXPECT_EQ(untouched.bytes, std::vector<uint8_t>(25, kUntouched));
}

TEST_F(AdeInterface, ColouredBackgroundRaiseDoesNotAccumulate) {
    // A yellowish page takes the coloured-background case: its sharpening
    // strength is 100 + 128 on every page, so every page comes out the same.
    AdeFields f;
    f.bgCbTolerance = 5;
    f.bgCrTolerance = 5;
    f.sharpenStrength = FlatTable(100);
    Create(f);
    TestPage src(30, 20, 24);
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 30; ++x) src.SetColour(x, y, 240, 230, static_cast<uint8_t>((x * 11 + y * 7) % 60 + 40));
    TestPage first(30, 20, 24);
    ASSERT_EQ(Run(src, first), VRX_OK);
    // A raise that added up would use 228 on the first page and 356 on the second, and the pages
    // would differ.
    for (int page = 1; page < 5; ++page) {
        TestPage again(30, 20, 24);
        ASSERT_EQ(Run(src, again), VRX_OK);
        EXPECT_EQ(again.bytes, first.bytes) << "page " << page;
    }
}

TEST_F(AdeInterface, TwoHandlesWorkIndependently) {
    AdeFields plain;
    AdeFields darkening;
    darkening.darkening = 40;
    // Both records share one file, and entry 0 of each configuration picks its section.
    WriteParamFile(ParamFileBuilder()
                       .Section(1, vrxtest::kAdeRecordIndex, vrxtest::AdeRecord(plain))
                       .Section(2, vrxtest::kAdeRecordIndex, vrxtest::AdeRecord(darkening))
                       .Build());
    uint32_t cfgA[5] = {1, 300, 0, 0, 0};
    uint32_t cfgB[5] = {2, 300, 1, 0, 0};
    VRXHandle a = nullptr, b = nullptr;
    ASSERT_EQ(VRXADENew2(cfgA, nullptr, &a), VRX_OK);
    ASSERT_EQ(VRXADENew2(cfgB, nullptr, &b), VRX_OK);
    TestPage src(9, 12, 8, 255);
    for (uint32_t y = 0; y < 12; ++y) src.Gray(4, y) = 100;
    // Source and outputs have the same size and layout, so the source can describe both sides.
    const VRXImageDesc d = DescOf(src, src);
    // The handles take turns over two rounds, so settings leaking from one to the other would show
    // in either direction.
    for (int round = 0; round < 2; ++round) {
        TestPage outA(9, 12, 8), outB(9, 12, 8);
        ASSERT_EQ(VRXADEDo2(src.bytes.data(), outB.bytes.data(), &d, 0, 0, 0, b), VRX_OK);
        ASSERT_EQ(VRXADEDo2(src.bytes.data(), outA.bytes.data(), &d, 0, 0, 0, a), VRX_OK);
        EXPECT_EQ(outA.bytes, src.bytes);
        // Only the second handle darkens: 100 - 40 = 60.
        EXPECT_EQ(outB.Gray(4, 6), 60);
    }
    EXPECT_EQ(VRXADEDelete2(a), VRX_OK);
    EXPECT_EQ(VRXADEDelete2(b), VRX_OK);
}

}  // namespace
