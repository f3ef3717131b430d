// The ColorFilter family through the public header: argument checks, result
// codes, handle and slot lifecycle, and pages whose output follows from the
// filter's rules.
#include <gtest/gtest.h>

#include <vector>

#include "../filters/ade/AdePage.h"
#include "../filters/colorfilter/CFRecordFile.h"
#include "../filters/colorfilter/CFTestPages.h"
#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace {

using cftest::Record3Words;
using cftest::Record4Words;
using cftest::Settings;
using vrxtest::DescOf;
using vrxtest::TestPage;

// Fills destination buffers before a call. A padding byte or a refused page that still reads 0xA5
// afterwards was not written.
constexpr uint8_t kUntouched = 0xA5;
// The section number is used twice, in cfg[0] and in the parameter file that SetUp writes. The two
// must agree, or creation finds no records.
constexpr uint16_t kSection = 6;

// Records that keep a red pixel (preset 0, hues 300 to 390) and turn it
// into its red channel: the fixed cut 255 keeps every red pixel, and both
// curves are the identity (the knee lies beyond 255; the floor curve has
// knee 0, floor 0 and exponent 1).
Record3Words RedRecord3() {
    Record3Words r;
    r.presets[0] = {300, 30, 100, 0, 0};
    r.minChroma = 10;
    r.colorRatio = 101;
    r.fixedCut = 255;
    r.kneeC = 255;
    return r;
}

Record4Words RedRecord4() {
    Record4Words r;
    r.presets[0] = {300, 30, 100, 0, 0};
    r.minChroma = 10;
    return r;
}

std::array<uint8_t, 768> InvertingTables(uint8_t filler) {
    std::array<uint8_t, 768> t{};
    t.fill(filler);
    // Only entries 256 to 511 invert, so 200 becomes 55 and 90 becomes 165. The 256 entries before
    // and after them hold the filler.
    for (int i = 0; i < 256; ++i) t[256 + i] = static_cast<uint8_t>(255 - i);
    return t;
}

// A gray page (90) with a red square (200, 40, 40) in it, in the given byte order.
TestPage RedSquare(uint32_t byteOrder) {
    // Each row has 36 pixel bytes and two bytes of padding, so a filter that ignores the row
    // length reads the wrong pixels from the second row on.
    TestPage page(12, 9, 24, 0, 2);
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 12; ++x) {
            // The square covers columns 3 to 7 and rows 2 to 5. The tests repeat this condition
            // for their expected values, so change it in all of them together.
            const bool red = x >= 3 && x < 8 && y >= 2 && y < 6;
            const uint8_t r = red ? 200 : 90, g = red ? 40 : 90, b = red ? 40 : 90;
            if (byteOrder == 0) page.SetColour(x, y, r, g, b);
            else page.SetColour(x, y, b, g, r);
        }
    return page;
}

// Each test starts with a complete parameter file beside the library and settings that create a
// working filter. A test changes cfg, settings or tables first and then calls Create, since Run
// passes none of them.
class ColorFilterInterface : public vrxtest::FilesBesideLibraryTest {
protected:
    uint32_t cfg[5] = {kSection, 300, 0, 0, 0};
    Settings settings;
    std::array<uint8_t, 768> tables = InvertingTables(0);
    // Non-null means that TearDown deletes it. A test that deletes the handle itself must create
    // another or set this to null, or it would be deleted twice.
    VRXHandle handle = nullptr;

    void SetUp() override {
        FilesBesideLibraryTest::SetUp();
        // Both records are written, so a test can switch recordSelect without writing a new file.
        vrxtest::WriteParamFile(cftest::ParamFile(kSection, RedRecord3(), RedRecord4()));
        settings.mode = 64;  // preset 0
    }
    void TearDown() override {
        if (handle != nullptr) {
            EXPECT_EQ(VRXColorFilterDelete2(handle), VRX_OK);
        }
        // The result is ignored because the single slot is empty after most tests, and deleting
        // from an empty slot returns VRX_ERR_MEMORY.
        VRXColorFilterDelete();
        FilesBesideLibraryTest::TearDown();
    }
    uint32_t Create() {
        // The block is gone when Create returns, so the handle has to work without it. Create also
        // overwrites `handle`; delete or save a live one first.
        const auto block = settings.Block();
        return VRXColorFilterNew2(cfg, block.data(), tables.data(), nullptr, &handle);
    }
    uint32_t Run(const TestPage& src, TestPage& dst, int32_t a0 = 0, VRXHandle h = nullptr) {
        const VRXImageDesc d = DescOf(src, dst);
        // A null `h` selects the fixture's handle, so Run cannot pass a null handle to the
        // library. Tests that need one call VRXColorFilterDo2 directly.
        return VRXColorFilterDo2(src.bytes.data(), dst.bytes.data(), &d, a0, h != nullptr ? h : handle);
    }
};

TEST_F(ColorFilterInterface, ArgumentChecksInPositionOrder) {
    const auto block = settings.Block();
    // With every argument null the first position is reported. The calls below make one argument
    // null at a time; the fourth is null even in calls that succeed, so it has no error of its
    // own.
    EXPECT_EQ(VRXColorFilterNew2(nullptr, nullptr, nullptr, nullptr, nullptr), VRX_ERR_ARG(1));
    EXPECT_EQ(VRXColorFilterNew2(cfg, nullptr, tables.data(), nullptr, &handle), VRX_ERR_ARG(2));
    EXPECT_EQ(VRXColorFilterNew2(cfg, block.data(), nullptr, nullptr, &handle), VRX_ERR_ARG(3));
    EXPECT_EQ(VRXColorFilterNew2(cfg, block.data(), tables.data(), nullptr, nullptr), VRX_ERR_ARG(5));
    EXPECT_EQ(VRXColorFilterNew(nullptr, block.data(), tables.data(), nullptr), VRX_ERR_ARG(1));
    EXPECT_EQ(VRXColorFilterNew(cfg, nullptr, tables.data(), nullptr), VRX_ERR_ARG(2));
    EXPECT_EQ(VRXColorFilterNew(cfg, block.data(), nullptr, nullptr), VRX_ERR_ARG(3));
    EXPECT_EQ(VRXColorFilterDelete2(nullptr), VRX_ERR_ARG(1));

    ASSERT_EQ(Create(), VRX_OK);
    TestPage src = RedSquare(0), dst(12, 9, 8);
    const VRXImageDesc d = DescOf(src, dst);
    // Source and handle are both null here, and the lower position must win.
    EXPECT_EQ(VRXColorFilterDo2(nullptr, dst.bytes.data(), &d, 0, nullptr), VRX_ERR_ARG(1)) << "source before handle";
    EXPECT_EQ(VRXColorFilterDo2(src.bytes.data(), nullptr, &d, 0, handle), VRX_ERR_ARG(2));
    EXPECT_EQ(VRXColorFilterDo2(src.bytes.data(), dst.bytes.data(), nullptr, 0, handle), VRX_ERR_ARG(3));
    EXPECT_EQ(VRXColorFilterDo2(src.bytes.data(), dst.bytes.data(), &d, 0, nullptr), VRX_ERR_ARG(5));

    // A handle of another family is refused at the handle's position, both ways.
    VRXHandle ade = nullptr;
    VRXADENew2(cfg, nullptr, &ade);  // no ADE record: fails, but the handle is live
    ASSERT_NE(ade, nullptr);
    EXPECT_EQ(VRXColorFilterDo2(src.bytes.data(), dst.bytes.data(), &d, 0, ade), VRX_ERR_ARG(5));
    EXPECT_EQ(VRXColorFilterDelete2(ade), VRX_ERR_ARG(1));
    // The handle is the seventh argument of the ADE call, hence the different error number from
    // the fifth position above.
    EXPECT_EQ(VRXADEDo2(src.bytes.data(), dst.bytes.data(), &d, 0, 0, 0, handle), VRX_ERR_ARG(7));
    EXPECT_EQ(VRXADEDelete2(ade), VRX_OK);
    // The refused calls, including those that passed this handle to the other family, must leave
    // it usable.
    EXPECT_EQ(Run(src, dst), VRX_OK);
}

TEST_F(ColorFilterInterface, RedPixelsTakeThePresetWeightsOnBothRecordsAndByteOrders) {
    // The value 9 checks a record selection other than 0 and 1. The expected page is the same for
    // all six combinations.
    for (const uint32_t recordSelect : {0u, 1u, 9u})
        for (const uint32_t byteOrder : {0u, 1u}) {
            settings.recordSelect = recordSelect;
            // The byte order goes in through cfg at creation, so each combination needs a handle
            // of its own.
            cfg[4] = byteOrder;
            ASSERT_EQ(Create(), VRX_OK);
            const TestPage src = RedSquare(byteOrder);
            TestPage dst(12, 9, 8, kUntouched, 3);
            ASSERT_EQ(Run(src, dst), VRX_OK);
            for (uint32_t y = 0; y < 9; ++y) {
                for (uint32_t x = 0; x < 12; ++x) {
                    const bool red = x >= 3 && x < 8 && y >= 2 && y < 6;
                    // A red pixel becomes its red channel, 200, and the table turns that into 55.
                    // A gray pixel of 90 comes out as 165. With the byte order misread, the red
                    // pixel would yield 40 as its red channel.
                    ASSERT_EQ(dst.Gray(x, y), red ? 255 - 200 : 255 - 90) << recordSelect << " " << byteOrder;
                }
                // At one byte a pixel, columns 12 to 14 are the three padding bytes of the row.
                for (uint32_t x = 12; x < 15; ++x) ASSERT_EQ(dst.Gray(x, y), kUntouched);
            }
            EXPECT_EQ(VRXColorFilterDelete2(handle), VRX_OK);
            handle = nullptr;
        }
}

TEST_F(ColorFilterInterface, OnlyTheMiddleTableOfTheBlockCounts) {
    const TestPage src = cftest::ColourPage(30, 20, 3);
    std::vector<uint8_t> outputs[2];
    for (int i = 0; i < 2; ++i) {
        // The two rounds differ only in the first and last 256 bytes of the block, so equal
        // outputs show that these have no effect.
        tables = InvertingTables(i == 0 ? 0 : 0xC3);
        ASSERT_EQ(Create(), VRX_OK);
        tables.fill(0x11);  // the block was copied at creation
        TestPage dst(30, 20, 8);
        ASSERT_EQ(Run(src, dst), VRX_OK);
        outputs[i] = dst.bytes;
        EXPECT_EQ(VRXColorFilterDelete2(handle), VRX_OK);
        handle = nullptr;
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST_F(ColorFilterInterface, OneBitPagesAndTheThreshold) {
    ASSERT_EQ(Create(), VRX_OK);
    const TestPage src = RedSquare(0);  // gray 55 (red) and 165
    struct Case {
        int32_t a0;
        uint8_t red, gray;
    };
    // A bit is 1 where the gray value reaches a0: with 64, 55 gives 0 and 165 gives 1, while 192
    // is above both. Zero and negative values give 1 for both.
    const Case cases[] = {{0, 1, 1}, {64, 0, 1}, {192, 0, 0}, {-40, 1, 1}};
    for (const Case& c : cases) {
        TestPage dst(12, 9, 1, kUntouched, 2);  // rows of three bytes: two of pixels, one of padding
        ASSERT_EQ(Run(src, dst, c.a0), VRX_OK);
        for (uint32_t y = 0; y < 9; ++y) {
            const uint8_t* row = dst.bytes.data() + y * dst.rowBytes;
            for (uint32_t x = 0; x < 12; ++x) {
                const bool red = x >= 3 && x < 8 && y >= 2 && y < 6;
                // The leftmost pixel is the highest bit of its byte. Pixel 9, for example, is in
                // row[1] at shift 6.
                ASSERT_EQ((row[x / 8] >> (7 - x % 8)) & 1, red ? c.red : c.gray) << c.a0 << ": " << x << "," << y;
            }
            // Twelve pixels fill one byte and the upper half of the next. The lower half held 5
            // from the filler, so a zero here means that the filter cleared it.
            EXPECT_EQ(row[1] & 0x0F, 0) << "bits after the last pixel";
            EXPECT_EQ(row[2], kUntouched);
        }
    }
}

TEST_F(ColorFilterInterface, RefusedPagesAndParameterFiles) {
    ASSERT_EQ(Create(), VRX_OK);
    const TestPage src = RedSquare(0);
    struct Case {
        const char* what;
        void (*change)(VRXImageDesc&);
        uint32_t expected;
    };
    // Each change is applied to a fresh, valid descriptor. A source row needs 12 * 3 = 36 bytes,
    // so 35 is one too few. Both heights become 0 together, so that they still agree and the empty
    // page itself gives the result, a memory error instead of a parameter error.
    const Case cases[] = {
        {"24 to 24 bits", [](VRXImageDesc& d) { d.dstBitCount = 24; }, VRX_ERR_PARAM},
        {"widths differ", [](VRXImageDesc& d) { d.srcWidth = 11; }, VRX_ERR_PARAM},
        {"short source rows", [](VRXImageDesc& d) { d.srcRowBytes = 35; }, VRX_ERR_PARAM},
        {"zero height", [](VRXImageDesc& d) { d.srcHeight = d.dstHeight = 0; }, VRX_ERR_MEMORY},
    };
    for (const Case& c : cases) {
        TestPage dst(12, 9, 8, kUntouched);
        VRXImageDesc d = DescOf(src, dst);
        c.change(d);
        EXPECT_EQ(VRXColorFilterDo2(src.bytes.data(), dst.bytes.data(), &d, 0, handle), c.expected) << c.what;
        EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), kUntouched)) << c.what;
    }
    // Mode 0 is accepted at creation and refused only when a page is processed.
    settings.mode = 0;
    EXPECT_EQ(VRXColorFilterDelete2(handle), VRX_OK);
    ASSERT_EQ(Create(), VRX_OK);
    TestPage dst(12, 9, 8);
    EXPECT_EQ(Run(src, dst), VRX_ERR_PARAM) << "mode 0";
    EXPECT_EQ(VRXColorFilterDelete2(handle), VRX_OK);
    handle = nullptr;

    // A record that ends early; the object is live all the same.
    vrxtest::Bytes shortRecord3 = cftest::Record3(RedRecord3());
    // Dropping the last two bytes makes the final read of the record fail. The new file holds no
    // other record.
    shortRecord3.resize(shortRecord3.size() - 2);
    vrxtest::WriteParamFile(
        vrxtest::ParamFileBuilder().Section(kSection, {{cftest::kRecord3Index, shortRecord3}}).Build());
    // Restores a working mode, so that the short record is the only cause of the failure.
    settings.mode = 64;
    EXPECT_EQ(Create(), VRX_ERR_PARAM) << "record 3 ends early";
    // Creation can fail and still hand out an object, so the caller must delete the handle after
    // an error too.
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Run(src, dst), VRX_OK) << "a failed set-up is not refused pages";
    EXPECT_EQ(VRXColorFilterDelete2(handle), VRX_OK);
    vrxtest::RemoveBesideLibrary("TqVRX.prm");
    EXPECT_EQ(Create(), VRX_ERR_PARAM) << "no file";
    EXPECT_EQ(VRXColorFilterDelete2(handle), VRX_OK);
    handle = nullptr;
}

TEST_F(ColorFilterInterface, SingleSlotLifecycle) {
    const TestPage src = RedSquare(0);
    TestPage dst(12, 9, 8);
    const VRXImageDesc d = DescOf(src, dst);
    const auto block = settings.Block();
    // An empty slot is reported as a memory error, not as an argument error, since this call has
    // no handle argument.
    EXPECT_EQ(VRXColorFilterDo(src.bytes.data(), dst.bytes.data(), &d, 0), VRX_ERR_MEMORY) << "empty slot";
    EXPECT_EQ(VRXColorFilterDelete(), VRX_ERR_MEMORY);
    ASSERT_EQ(VRXColorFilterNew(cfg, block.data(), tables.data(), nullptr), VRX_OK);
    // Creating into an occupied slot succeeds and leaves one object in it: of the two deletions at
    // the end, only the first finds something.
    ASSERT_EQ(VRXColorFilterNew(cfg, block.data(), tables.data(), nullptr), VRX_OK);
    EXPECT_EQ(VRXColorFilterDo(src.bytes.data(), dst.bytes.data(), &d, 0), VRX_OK);
    // Pixel (4, 3) lies in the red square, so it is 255 - 200 = 55.
    EXPECT_EQ(dst.Gray(4, 3), 55);
    EXPECT_EQ(VRXColorFilterDo(src.bytes.data(), dst.bytes.data(), nullptr, 0), VRX_ERR_ARG(3));
    EXPECT_EQ(VRXColorFilterDelete(), VRX_OK);
    EXPECT_EQ(VRXColorFilterDelete(), VRX_ERR_MEMORY);
}

TEST_F(ColorFilterInterface, HandlesAreIndependentInAnyInterleaving) {
    const TestPage src = cftest::ColourPage(40, 30, 6);
    settings.mode = 3;
    settings.from = {300, 60, 0, 0, 0};
    settings.to = {30, 140, 0, 0, 0};
    settings.strength = {50, -50, 0, 0, 0};
    ASSERT_EQ(Create(), VRX_OK);
    // Saved because the next Create overwrites `handle`.
    VRXHandle first = handle;
    settings.mode = 32767;
    settings.recordSelect = 1;
    ASSERT_EQ(Create(), VRX_OK);
    // `handle` keeps this value too, so TearDown deletes the second object and the test deletes
    // only the first.
    VRXHandle second = handle;
    std::vector<uint8_t> alone[2];
    for (int i = 0; i < 2; ++i) {
        TestPage dst(40, 30, 8);
        ASSERT_EQ(Run(src, dst, 0, i == 0 ? first : second), VRX_OK);
        alone[i] = dst.bytes;
    }
    // The handles run in the order 1, 0, so each call follows one on the other handle. State
    // shared between them would change a page from the one recorded above.
    for (int round = 0; round < 3; ++round)
        for (int i : {1, 0}) {
            TestPage dst(40, 30, 8);
            ASSERT_EQ(Run(src, dst, 0, i == 0 ? first : second), VRX_OK);
            EXPECT_EQ(dst.bytes, alone[i]) << round << " " << i;
        }
    // The two filters must give different pages, or the comparisons above could not tell a mix-up
    // of the handles.
    EXPECT_NE(alone[0], alone[1]);
    EXPECT_EQ(VRXColorFilterDelete2(first), VRX_OK);
}

}  // namespace
