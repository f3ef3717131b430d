// The AAS family through the public header: argument checks, result codes,
// the record's checks, handle and slot lifecycle, and pages whose output
// follows from the filter's rules.
#include <gtest/gtest.h>

#include <vector>

#include "../filters/aas/AasPages.h"
#include "../filters/aas/AasRecord.h"
#include "../filters/aas/DocumentPage.h"
#include "../filters/ade/AdeRecord.h"
#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace {

using vrx::AASParamRaw;
using vrxtest::AasPages;
using vrxtest::AasParamFile;
using vrxtest::AasRawRecord;
using vrxtest::DescOf;
using vrxtest::WriteParamFile;

// Drives the library through its C calls, with a parameter file written beside it before a handle
// is created. The fixture owns one handle and one descriptor-building Run helper, which the tests
// share, and tests that need further handles delete those themselves. TearDown releases the
// fixture's handle and empties the single slot before the base class cleans up, so a test that
// stops early leaves neither behind.
class AasInterface : public vrxtest::FilesBesideLibraryTest {
protected:
    uint32_t cfg[2] = {1, 300};
    VRXHandle handle = nullptr;

    void TearDown() override {
        if (handle != nullptr) {
            EXPECT_EQ(VRXAASDelete2(handle), VRX_OK);
        }
        // The result is ignored because the slot is empty in tests that never fill it, and the
        // call then answers VRX_ERR_MEMORY.
        VRXAASDelete();
        FilesBesideLibraryTest::TearDown();
    }
    // Call this at most once per test, since a second call would overwrite the only copy of the
    // first handle. The file has to be written first because creation reads it. A failed ASSERT
    // here leaves only this helper, not the calling test.
    void Create(const AASParamRaw& record = AasRawRecord()) {
        WriteParamFile(AasParamFile(record));
        ASSERT_EQ(VRXAASNew2(cfg, nullptr, &handle), VRX_OK);
    }
    // Returns the code unchecked, so that each test decides between ASSERT and EXPECT.
    uint32_t Run(AasPages& pages, int32_t brightness = 0, int32_t contrast = 0) {
        const VRXImageDesc d = DescOf(pages);
        return VRXAASDo2(pages.src.data(), pages.dst.data(), &d, brightness, contrast, handle);
    }
};

TEST_F(AasInterface, ArgumentChecksInPositionOrder) {
    // All three arguments are null, yet the answer names the first: the lowest bad position wins.
    // The second argument may be null, as the successful creations show.
    EXPECT_EQ(VRXAASNew2(nullptr, nullptr, nullptr), VRX_ERR_ARG(1));
    EXPECT_EQ(VRXAASNew2(cfg, nullptr, nullptr), VRX_ERR_ARG(3));
    EXPECT_EQ(VRXAASNew(nullptr, nullptr), VRX_ERR_ARG(1));
    EXPECT_EQ(VRXAASDelete2(nullptr), VRX_ERR_ARG(1));

    Create();
    AasPages pages(4, 4);
    const VRXImageDesc d = DescOf(pages);
    uint8_t* dst = pages.dst.data();
    const uint8_t* src = pages.src.data();
    EXPECT_EQ(VRXAASDo2(nullptr, dst, &d, 0, 0, nullptr), VRX_ERR_ARG(1)) << "source before handle";
    EXPECT_EQ(VRXAASDo2(src, nullptr, &d, 0, 0, handle), VRX_ERR_ARG(2));
    EXPECT_EQ(VRXAASDo2(src, dst, nullptr, 0, 0, handle), VRX_ERR_ARG(3));
    EXPECT_EQ(VRXAASDo2(src, dst, &d, 0, 0, nullptr), VRX_ERR_ARG(6));
    // The same arguments with nothing null succeed, so the refusals above came from the null
    // pointers alone and left the handle usable.
    EXPECT_EQ(VRXAASDo2(src, dst, &d, 0, 0, handle), VRX_OK);
}

TEST_F(AasInterface, HandlesOfOtherFamiliesAreRefused) {
    Create();
    // The rewritten file carries both records, as the ADE handle needs its own. The AAS handle
    // already exists by now.
    WriteParamFile(vrxtest::ParamFileBuilder()
                       .Section(1, {{static_cast<int>(vrx::kAasRecordIndex), vrxtest::AasRecordBytes(AasRawRecord())},
                                    {vrxtest::kAdeRecordIndex, vrxtest::AdeRecord(vrxtest::AdeFields()).bytes()}})
                       .Build());
    const uint32_t adeCfg[5] = {1, 300, 0, 0, 0};
    VRXHandle ade = nullptr;
    ASSERT_EQ(VRXADENew2(adeCfg, nullptr, &ade), VRX_OK);
    AasPages pages(4, 4);
    const VRXImageDesc d = DescOf(pages);
    // A handle of the wrong family gets the same code as a null one. The position is 6 here and 7
    // in the ADE call, which takes one more argument before the handle.
    EXPECT_EQ(VRXAASDo2(pages.src.data(), pages.dst.data(), &d, 0, 0, ade), VRX_ERR_ARG(6));
    EXPECT_EQ(VRXAASDelete2(ade), VRX_ERR_ARG(1));
    EXPECT_EQ(VRXADEDo2(pages.src.data(), pages.dst.data(), &d, 0, 0, 0, handle), VRX_ERR_ARG(7));
    // The refused delete above must not have released the handle, or this one would fail.
    EXPECT_EQ(VRXADEDelete2(ade), VRX_OK);
}

TEST_F(AasInterface, EachRecordCheckGives512AndLeavesADeletableHandle) {
    struct Case {
        const char* what;
        void (*change)(AASParamRaw&);
    };
    // Each case changes one field of a fresh valid record, so the refusal can only come from the
    // check on that field. The percentages 101 and -1 lie just outside the range 0 to 100.
    const Case cases[] = {
        {"high variance below low", [](AASParamRaw& r) { r.highVariance = 29; }},
        {"light limit 200, dark limit 201", [](AASParamRaw& r) { r.darkLimit = 201; }},
        {"light ratios inverted", [](AASParamRaw& r) { r.lightRatioHigh = 19; }},
        {"high share 3 above 4", [](AASParamRaw& r) { r.highShare3 = vrxtest::Flat16(501); }},
        {"medium share 1 above 2", [](AASParamRaw& r) { r.mediumShare1 = vrxtest::Flat16(201); }},
        {"flat share 2 above 3", [](AASParamRaw& r) { r.flatShare2 = vrxtest::Flat16(701); }},
        {"dark mean 2 below 1", [](AASParamRaw& r) { r.darkMean2 = 59; }},
        {"light mean 3 below 2", [](AASParamRaw& r) { r.lightMean3 = 179; }},
        {"core percent 101", [](AASParamRaw& r) { r.corePercent = 101; }},
        {"core percent -1", [](AASParamRaw& r) { r.corePercent = -1; }},
    };
    for (const Case& c : cases) {
        AASParamRaw raw = AasRawRecord();
        c.change(raw);
        WriteParamFile(AasParamFile(raw));
        VRXHandle h = nullptr;
        EXPECT_EQ(VRXAASNew2(cfg, nullptr, &h), VRX_ERR_PARAM) << c.what;
        // Creation hands out a handle even when it fails, and the caller must still delete it.
        ASSERT_NE(h, nullptr) << c.what;
        EXPECT_EQ(VRXAASDelete2(h), VRX_OK) << c.what;
    }
    // Equal neighbours pass.
    AASParamRaw equal = AasRawRecord();
    equal.highVariance = equal.lowVariance;
    equal.lightMean2 = equal.lightMean3;
    // Assigned from right to left, so shares 2 and 3 both take the value of share 1.
    equal.mediumShare2 = equal.mediumShare3 = equal.mediumShare1;
    Create(equal);
}

TEST_F(AasInterface, HandleWhoseRecordWasRefusedStillProcessesSafely) {
    // The refused record stays in the handle, and the analysis runs on the
    // block it never handed on (all zero): the whole page is detailed.
    AASParamRaw raw = AasRawRecord();
    raw.corePercent = 150;
    raw.backgroundMeanLimit = 0;
    WriteParamFile(AasParamFile(raw));
    // Create can't be used here, as it asserts VRX_OK. The handle goes into the fixture so that
    // TearDown checks that it can be deleted.
    ASSERT_EQ(VRXAASNew2(cfg, nullptr, &handle), VRX_ERR_PARAM);
    AasPages pages(120, 90, 0, 2);
    pages.src = vrxtest::DocumentPage(120, 90, pages.srcRowBytes, 4);
    EXPECT_EQ(Run(pages), VRX_OK);
    for (uint32_t y = 0; y < 90; ++y)
        for (size_t i = 15; i < pages.dstRowBytes; ++i)
            EXPECT_EQ(pages.dst[y * pages.dstRowBytes + i], vrxtest::kUntouched);
}

TEST_F(AasInterface, UnusableParameterFilesGive512) {
    vrxtest::RemoveBesideLibrary("TqVRX.prm");
    VRXHandle h = nullptr;
    EXPECT_EQ(VRXAASNew2(cfg, nullptr, &h), VRX_ERR_PARAM) << "missing file";
    // Deleted before h is reused, since the next creation overwrites it.
    EXPECT_EQ(VRXAASDelete2(h), VRX_OK);
    // The file holds section 2 while cfg asks for set 1.
    WriteParamFile(AasParamFile(AasRawRecord(), 2));
    EXPECT_EQ(VRXAASNew2(cfg, nullptr, &h), VRX_ERR_PARAM) << "missing section";
    EXPECT_EQ(VRXAASDelete2(h), VRX_OK);
}

// Uses only the calls without a handle argument, so the fixture's handle stays null and TearDown
// skips it.
TEST_F(AasInterface, SingleSlotLifecycle) {
    AasPages pages(9, 5, 200);
    const VRXImageDesc d = DescOf(pages);
    EXPECT_EQ(VRXAASDo(pages.src.data(), pages.dst.data(), &d, 0, 0), VRX_ERR_MEMORY) << "empty slot";
    EXPECT_EQ(VRXAASDelete(), VRX_ERR_MEMORY);
    WriteParamFile(AasParamFile(AasRawRecord()));
    ASSERT_EQ(VRXAASNew(cfg, nullptr), VRX_OK);
    ASSERT_EQ(VRXAASNew(cfg, nullptr), VRX_OK) << "the earlier handle is released, not leaked";
    EXPECT_EQ(VRXAASDo(pages.src.data(), pages.dst.data(), &d, 0, 0), VRX_OK);
    // With the slot filled, arguments are checked by position as in the handle version.
    EXPECT_EQ(VRXAASDo(pages.src.data(), nullptr, &d, 0, 0), VRX_ERR_ARG(2));
    EXPECT_EQ(VRXAASDelete(), VRX_OK);
    // The first delete emptied the slot, so a second finds nothing, even though two handles were
    // created.
    EXPECT_EQ(VRXAASDelete(), VRX_ERR_MEMORY);
}

TEST_F(AasInterface, RejectedDescriptorsLeaveTheDestination) {
    Create();
    struct Case {
        const char* what;
        void (*change)(VRXImageDesc&);
        uint32_t expected;
    };
    // Mismatched or unsupported layouts give VRX_ERR_PARAM, while an empty page gives
    // VRX_ERR_MEMORY. The zero cases change source and destination together, so that they don't
    // fail as differing sizes instead. A destination row of 1 byte is too short because 12 pixels
    // need 2.
    const Case cases[] = {
        {"widths differ", [](VRXImageDesc& d) { d.srcWidth = 7; }, VRX_ERR_PARAM},
        {"8-bit destination", [](VRXImageDesc& d) { d.dstBitCount = 8; }, VRX_ERR_PARAM},
        {"24-bit source", [](VRXImageDesc& d) { d.srcBitCount = 24; }, VRX_ERR_PARAM},
        {"destination rows shorter than a row", [](VRXImageDesc& d) { d.dstRowBytes = 1; }, VRX_ERR_PARAM},
        {"zero width", [](VRXImageDesc& d) { d.srcWidth = d.dstWidth = 0; }, VRX_ERR_MEMORY},
        {"zero height", [](VRXImageDesc& d) { d.srcHeight = d.dstHeight = 0; }, VRX_ERR_MEMORY},
    };
    for (const Case& c : cases) {
        // New pages for each case, so that Untouched judges this call alone.
        AasPages pages(12, 6, 90);
        VRXImageDesc d = DescOf(pages);
        c.change(d);
        EXPECT_EQ(VRXAASDo2(pages.src.data(), pages.dst.data(), &d, 0, 0, handle), c.expected) << c.what;
        EXPECT_TRUE(pages.Untouched()) << c.what;
    }
}

TEST_F(AasInterface, FlatLightPageComesOutWhiteAndKeepsPadding) {
    // Without a frame margin the working rectangle is the page: its flat
    // background (230) puts the threshold at 200 and maps 230 to white.
    AASParamRaw record = AasRawRecord();
    record.frameMargin = vrxtest::Flat16(0);
    Create(record);
    AasPages pages(29, 13, 230, 3);
    ASSERT_EQ(Run(pages), VRX_OK);
    for (uint32_t y = 0; y < 13; ++y) {
        const uint8_t* row = pages.dst.data() + y * pages.dstRowBytes;
        EXPECT_EQ(row[0], 0xFF);
        // 29 pixels take 4 bytes; the last holds 5 of them in its high bits, and the 3 unused low
        // bits come out as 0, giving 0xF8.
        EXPECT_EQ(row[3], 0xF8) << "pixels 24 .. 28";
        for (size_t i = 4; i < pages.dstRowBytes; ++i) EXPECT_EQ(row[i], vrxtest::kUntouched);
    }
}

TEST_F(AasInterface, HandlesAreIndependentAndRepeatable) {
    Create();
    VRXHandle second = nullptr;
    ASSERT_EQ(VRXAASNew2(cfg, nullptr, &second), VRX_OK);
    AasPages page(240, 170, 0);
    page.src = vrxtest::DocumentPage(240, 170, page.srcRowBytes, 5);
    // Copied before the first run, so that all three start from the same source and destination
    // bytes.
    AasPages other = page, again = page;
    ASSERT_EQ(Run(page, 10, 20), VRX_OK);
    const VRXImageDesc d = DescOf(other);
    ASSERT_EQ(VRXAASDo2(other.src.data(), other.dst.data(), &d, 10, 20, second), VRX_OK);
    // Runs the first handle a second time, to show that no state from its earlier page changes the
    // result.
    ASSERT_EQ(Run(again, 10, 20), VRX_OK);
    EXPECT_EQ(page.dst, other.dst);
    EXPECT_EQ(page.dst, again.dst);
    size_t black = 0;
    for (uint32_t y = 0; y < 170; ++y)
        for (uint32_t x = 0; x < 240; ++x) black += page.White(x, y) ? 0 : 1;
    // The page has 40800 pixels, so the black count must lie above 816 and below 20400. This keeps
    // the equality checks from passing on blank output.
    EXPECT_GT(black, 240u * 170u / 50) << "text and pictures leave black pixels";
    EXPECT_LT(black, 240u * 170u / 2);
    EXPECT_EQ(VRXAASDelete2(second), VRX_OK);
}

}  // namespace
