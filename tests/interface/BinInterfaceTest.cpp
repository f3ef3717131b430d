// The Bin family through the public header: argument codes, the override
// order of VRXBinDo2Ex, the single slot and set-up failures.
#include <gtest/gtest.h>

#include "../filters/hdbin/HDbinRecords.h"
#include "TqVRX.h"

namespace {

using namespace hdbintest;

// Runs the Bin calls on a small drawn document and checks result codes, the destination and, in
// one test, the source. For each test the records are written first, then a handle is created from
// them and the page is drawn. Processing may change the source as well as fill the destination, so
// tests that compare runs give each its own copy of the page. The library's single slot is
// separate from the fixture's handle and starts out empty.
class BinInterface : public vrxtest::FilesBesideLibraryTest {
protected:
    void SetUp() override {
        FilesBesideLibraryTest::SetUp();
        WriteRecords();
        ASSERT_EQ(VRXBinNew2(cfg, nullptr, &handle), VRX_OK);
        DrawDocument(page, 2);
        desc = page.Desc();
    }
    // The base TearDown calls SetUp, which here would create a handle.
    void TearDown() override {
        if (handle != nullptr) {
            EXPECT_EQ(VRXBinDelete2(handle), VRX_OK);
        }
        // The base clean-up is bypassed, so the files are removed here to keep them from reaching
        // the next test.
        vrxtest::RemoveBesideLibrary("TqVRX.prm");
        vrxtest::RemoveBesideLibrary("TqVRX.ini");
    }
    const uint32_t cfg[2] = {kSection, 300};
    VRXHandle handle = nullptr;
    Page page{64, 48};
    VRXImageDesc desc{};
};

TEST_F(BinInterface, CreateArgumentsAndFailures) {
    VRXHandle other = nullptr;
    EXPECT_EQ(VRXBinNew2(nullptr, nullptr, &other), VRX_ERR_ARG(1));
    EXPECT_EQ(VRXBinNew2(cfg, nullptr, nullptr), VRX_ERR_ARG(3));
    // The file has no section of this number, so the arguments are valid but set-up fails.
    const uint32_t missing[2] = {kSection + 1, 300};
    EXPECT_EQ(VRXBinNew2(missing, nullptr, &other), VRX_ERR_PARAM);
    ASSERT_NE(other, nullptr) << "the handle is stored before set-up fails";
    EXPECT_EQ(VRXBinDelete2(other), VRX_OK);
    MainValues bad;
    bad.defaultLevel = 300;
    // Replaces the file on disk; the failure below comes from reading it again for a new handle.
    WriteRecords(bad);
    EXPECT_EQ(VRXBinNew2(cfg, nullptr, &other), VRX_ERR_PARAM);
    EXPECT_EQ(VRXBinDelete2(other), VRX_OK);
}

TEST_F(BinInterface, ProcessArgumentCodesInPositionOrder) {
    EXPECT_EQ(VRXBinDo2(nullptr, page.dst.data(), &desc, nullptr), VRX_ERR_ARG(1)) << "source before handle";
    EXPECT_EQ(VRXBinDo2(page.src.data(), nullptr, &desc, handle), VRX_ERR_ARG(2));
    EXPECT_EQ(VRXBinDo2(page.src.data(), page.dst.data(), nullptr, handle), VRX_ERR_ARG(3));
    EXPECT_EQ(VRXBinDo2(page.src.data(), page.dst.data(), &desc, nullptr), VRX_ERR_ARG(4));
    EXPECT_EQ(VRXBinDelete2(nullptr), VRX_ERR_ARG(1));
    // The family writes 1-bit pages, so an 8-bit destination is refused even though all pointers
    // are valid.
    VRXImageDesc eight = desc;
    eight.dstBitCount = 8;
    EXPECT_EQ(VRXBinDo2(page.src.data(), page.dst.data(), &eight, handle), VRX_ERR_PARAM);
    EXPECT_EQ(VRXBinDo2(page.src.data(), page.dst.data(), &desc, handle), VRX_OK);
}

TEST_F(BinInterface, HandleOfAnotherFamilyIsRefused) {
    VRXHandle ade = nullptr;
    const uint32_t adeCfg[5] = {kSection, 300, 0, 0, 0};
    // The result is left unchecked because only the stored handle matters here.
    VRXADENew2(adeCfg, nullptr, &ade);  // fails set-up (no ADE record) but is a live ADE handle
    ASSERT_NE(ade, nullptr);
    // A foreign handle gets the same code as a null one, at whatever position the handle has in
    // the call.
    EXPECT_EQ(VRXBinDo2(page.src.data(), page.dst.data(), &desc, ade), VRX_ERR_ARG(4));
    const VRXBinOverride o{20, 0, 0, 0, 1};
    EXPECT_EQ(VRXBinDo2Ex(page.src.data(), page.dst.data(), &desc, &o, ade), VRX_ERR_ARG(5));
    EXPECT_EQ(VRXBinDelete2(ade), VRX_ERR_ARG(1));
    // Success shows that the refused Bin delete did not release the handle.
    EXPECT_EQ(VRXADEDelete2(ade), VRX_OK);
}

TEST_F(BinInterface, OverrideIsCheckedFirstAndStaysAfterAFailedCall) {
    const VRXBinOverride tooLong{21, 0, 0, 0, 1};
    // Checks run in the order override pointer, handle, override length, and only then the
    // remaining arguments. With everything null, the override is therefore named first.
    EXPECT_EQ(VRXBinDo2Ex(nullptr, nullptr, nullptr, nullptr, nullptr), VRX_ERR_ARG(4));
    EXPECT_EQ(VRXBinDo2Ex(nullptr, nullptr, nullptr, &tooLong, nullptr), VRX_ERR_ARG(5)) << "handle before length";
    const std::vector<uint8_t> dst = page.dst;
    // The first field is the length: 21 is refused, while 20 is accepted below.
    EXPECT_EQ(VRXBinDo2Ex(page.src.data(), page.dst.data(), &desc, &tooLong, handle), VRX_ERR_ARG(4));
    EXPECT_EQ(page.dst, dst) << "a rejected override runs nothing";

    // Levelling switched off by an override applied in a call that then
    // fails on its null source: the next plain call runs without levelling.
    const VRXBinOverride off{20, 0, 0, 0, 0};
    // The override is stored before the source is checked, so it outlives the failed call.
    EXPECT_EQ(VRXBinDo2Ex(nullptr, page.dst.data(), &desc, &off, handle), VRX_ERR_ARG(1));
    Page plain = page;
    ASSERT_EQ(VRXBinDo2(plain.src.data(), plain.dst.data(), &desc, handle), VRX_OK);
    EXPECT_EQ(plain.src, page.src) << "identity tone table and no levelling leave the source";
}

TEST_F(BinInterface, SingleSlot) {
    // The fixture's handle is alive at this point, but it does not fill the slot.
    EXPECT_EQ(VRXBinDo(page.src.data(), page.dst.data(), &desc), VRX_ERR_MEMORY) << "empty slot";
    EXPECT_EQ(VRXBinDelete(), VRX_ERR_MEMORY);
    EXPECT_EQ(VRXBinNew(nullptr, nullptr), VRX_ERR_ARG(1));
    ASSERT_EQ(VRXBinNew(cfg, nullptr), VRX_OK);
    // Each route gets its own copy, because the first run could alter the source that the second
    // one reads.
    Page viaSlot = page, viaHandle = page;
    EXPECT_EQ(VRXBinDo(viaSlot.src.data(), viaSlot.dst.data(), &desc), VRX_OK);
    EXPECT_EQ(VRXBinDo2(viaHandle.src.data(), viaHandle.dst.data(), &desc, handle), VRX_OK);
    EXPECT_EQ(viaSlot.dst, viaHandle.dst);
    EXPECT_EQ(VRXBinDelete(), VRX_OK);
    EXPECT_EQ(VRXBinDelete(), VRX_ERR_MEMORY);
}

// One handle runs the large page first and the other the small page first. Equal results show that
// nothing kept from an earlier page, such as buffers of another size, affects a later one.
TEST_F(BinInterface, PagesOnOneHandleInAnyOrderAndSize) {
    Page small(17, 11), large(130, 90);
    DrawDocument(small, 4);
    DrawDocument(large, 9);
    // The copies are taken before any run, so both handles start from the same source bytes.
    Page small2 = small, large2 = large;
    const VRXImageDesc ds = small.Desc(), dl = large.Desc();
    ASSERT_EQ(VRXBinDo2(large.src.data(), large.dst.data(), &dl, handle), VRX_OK);
    ASSERT_EQ(VRXBinDo2(small.src.data(), small.dst.data(), &ds, handle), VRX_OK);
    VRXHandle fresh = nullptr;
    ASSERT_EQ(VRXBinNew2(cfg, nullptr, &fresh), VRX_OK);
    ASSERT_EQ(VRXBinDo2(small2.src.data(), small2.dst.data(), &ds, fresh), VRX_OK);
    ASSERT_EQ(VRXBinDo2(large2.src.data(), large2.dst.data(), &dl, fresh), VRX_OK);
    EXPECT_EQ(small.dst, small2.dst);
    EXPECT_EQ(large.dst, large2.dst);
    EXPECT_EQ(VRXBinDelete2(fresh), VRX_OK);
}

}  // namespace
