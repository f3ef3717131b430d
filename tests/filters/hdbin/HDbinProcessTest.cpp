// The process call on whole pages: descriptor checks, output conventions,
// process modes, repeatability and exhausted memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "EveryCpuLevel.h"
#include "HDbinRecords.h"
#include "filters/hdbin/CVRX_HDbin2.h"
#include "interface/PageViewOf.h"
#include "platform/AllocationFault.h"

namespace {

using namespace hdbintest;
using vrx::CVRX_HDbin2;

// Tests for the page call, run on a filter object that the fixture owns. A test changes `values`
// where it needs to, calls Init so that `bin` loads them, draws a page and passes it to Run. Tests
// that depend on the settings file write it first and then set up a filter of their own, because
// the settings are taken in during Init.
class HDbinProcess : public vrxtest::FilesBesideLibraryTest {
protected:
    // The base set-up comes first, and the plain records are then put beside the library.
    void SetUp() override {
        FilesBesideLibraryTest::SetUp();
        WriteRecords(values);
    }
    // The base TearDown calls SetUp, which here would write the records again.
    void TearDown() override {
        // Both files go, so that a ProcessMode or record values written by one test cannot reach
        // the next one.
        vrxtest::RemoveBesideLibrary("TqVRX.prm");
        vrxtest::RemoveBesideLibrary("TqVRX.ini");
    }
    // Writes the records again before loading, so that changes made to `values` after SetUp count.
    void Init(uint32_t resolution = 300) {
        WriteRecords(values);
        const uint32_t cfg[2] = {kSection, resolution};
        ASSERT_EQ(bin.Init(cfg), vrx::kOk);
    }
    // Process works on the page's own buffers: besides `dst` it may change `src`, since levelling
    // is done in place. A test that needs the original pixels has to copy them before this call.
    vrx::Result Run(Page& p) {
        return bin.Process(p.src.data(), p.dst.data(), vrx::PageViewOf(p.Desc()));
    }
    MainValues values;
    CVRX_HDbin2 bin;
};

TEST_F(HDbinProcess, DocumentPageSmoke) {
    Init();
    Page p(300, 200);
    DrawDocument(p, 1);
    ASSERT_EQ(Run(p), vrx::kOk);
    // Of 60000 pixels more than 30000 must be light, as paper covers most of the page, but not all
    // 60000, as the strokes must leave dark pixels. The bounds are wide, so small changes in the
    // thresholds do not break the test.
    const uint32_t light = p.LightIn(0, 0, p.width, p.height);
    EXPECT_GT(light, p.width * p.height / 2);
    EXPECT_LT(light, p.width * p.height);
}

TEST_F(HDbinProcess, UniformPagesGiveUniformOutput) {
    Init();
    for (const uint8_t level : {uint8_t{255}, uint8_t{0}}) {
        Page p(37, 23, level, 0, 2);
        ASSERT_EQ(Run(p), vrx::kOk);
        for (uint32_t y = 0; y < p.height; ++y) {
            for (uint32_t x = 0; x < p.width; ++x) ASSERT_EQ(p.light(x, y), level == 255) << x << "," << y;
            // A width of 37 takes 5 bytes, or 40 bits, so bits 37 to 39 of each row belong to no
            // pixel. They must be 0 even on the white page, where every real pixel is 1.
            for (uint32_t x = p.width; x < (p.width + 7) / 8 * 8; ++x) ASSERT_FALSE(p.light(x, y)) << "bits after the last pixel";
        }
    }
}

TEST_F(HDbinProcess, RowPaddingIsNeverReadAsPixels) {
    Init();
    // Only the source rows differ, 61 bytes against 74. Both destinations have 8 bytes per row, so
    // they can be compared whole.
    Page tight(61, 47), padded(61, 47, 0, 13);
    DrawDocument(tight, 7);
    // The padding gets a changing pattern, for example 61 * 37 = 2257, stored as 209, at the first
    // padding byte of row 0. Any of it taken for pixels would be likely to alter the output.
    for (uint32_t y = 0; y < padded.height; ++y)
        for (uint32_t x = 0; x < padded.srcRowBytes; ++x)
            padded.at(x, y) = x < padded.width ? tight.at(x, y) : static_cast<uint8_t>(x * 37 + y);
    // Taken after the padding is filled in and before the run. The pixels may be levelled in
    // place, so only the padding is compared with this copy.
    const std::vector<uint8_t> before = padded.src;
    ASSERT_EQ(Run(tight), vrx::kOk);
    ASSERT_EQ(Run(padded), vrx::kOk);
    EXPECT_EQ(tight.dst, padded.dst);
    for (uint32_t y = 0; y < padded.height; ++y)
        for (uint32_t x = padded.width; x < padded.srcRowBytes; ++x)
            ASSERT_EQ(padded.at(x, y), before[static_cast<size_t>(y) * padded.srcRowBytes + x]);
}

TEST_F(HDbinProcess, RejectedDescriptorsTouchNeitherPage) {
    Init();
    Page p(40, 30);
    DrawDocument(p, 3);
    const std::vector<uint8_t> src = p.src, dst = p.dst;
    // Six copies of a valid descriptor, each then spoilt in a single field, so that every refusal
    // can be put down to that field.
    std::vector<VRXImageDesc> bad(6, p.Desc());
    bad[0].dstBitCount = 8;
    bad[1].srcBitCount = 24;
    bad[2].dstWidth = 41;
    bad[3].dstHeight = 29;
    bad[4].srcRowBytes = 39;   // a row would run past the buffer
    // 40 pixels of one bit need 5 bytes.
    bad[5].dstRowBytes = 4;
    for (const VRXImageDesc& d : bad) {
        EXPECT_EQ(bin.Process(p.src.data(), p.dst.data(), vrx::PageViewOf(d)), vrx::kInvalid);
        EXPECT_EQ(p.src, src);
        EXPECT_EQ(p.dst, dst);
    }
    // Wider than the labeling's 16-bit columns: refused before any pixel.
    VRXImageDesc wide = p.Desc();
    // 65536 is one more than 16 bits can hold. The row sizes fit that width, 65536 / 8 = 8192, so
    // the width alone is the reason to refuse. The buffer behind it has only 1200 bytes, which is
    // why the check must come ahead of any pixel access.
    wide.srcWidth = wide.dstWidth = 65536;
    wide.srcRowBytes = 65536;
    wide.dstRowBytes = 8192;
    wide.srcHeight = wide.dstHeight = 1;
    EXPECT_EQ(bin.Process(p.src.data(), p.dst.data(), vrx::PageViewOf(wide)), vrx::kInvalid);
    EXPECT_EQ(p.src, src);
}

TEST_F(HDbinProcess, EmptyPageIsOutOfMemoryWithNothingTouched) {
    Init();
    Page p(8, 4);
    const std::vector<uint8_t> dst = p.dst;
    VRXImageDesc noRows = p.Desc(), noColumns = p.Desc();
    // Source and destination are set to 0 together, so the sizes still agree and the call gets
    // past the mismatch check, which would give kInvalid instead.
    noRows.srcHeight = noRows.dstHeight = 0;
    noColumns.srcWidth = noColumns.dstWidth = 0;
    for (const VRXImageDesc& d : {noRows, noColumns}) {
        EXPECT_EQ(bin.Process(p.src.data(), p.dst.data(), vrx::PageViewOf(d)), vrx::kOutOfMemory);
        EXPECT_EQ(p.dst, dst);
    }
}

TEST_F(HDbinProcess, SourceIsLevelledInPlaceAndTheSamePageGivesTheSameOutput) {
    Init();
    Page first(120, 90);
    DrawDocument(first, 11);
    // Copied before the first run, because that run changes the source pixels.
    Page second = first;
    const std::vector<uint8_t> original = first.src;
    ASSERT_EQ(Run(first), vrx::kOk);
    EXPECT_NE(first.src, original) << "the caller's page holds the levelled page";
    ASSERT_EQ(Run(second), vrx::kOk);
    EXPECT_EQ(first.dst, second.dst);
    EXPECT_EQ(first.src, second.src);
}

// The handle keeps its page-sized buffers for the next page of the same
// size: what an earlier page left in them must not reach the next output.
TEST_F(HDbinProcess, ASecondPageOnOneHandleGivesWhatAFreshHandleGives) {
    for (uint32_t mode : {0u, 3u}) {
        // Must be written before the two Init calls below, which read the mode from it.
        vrxtest::WriteBesideLibrary("TqVRX.ini", "TqVRX.HDBIN2.ProcessMode=" + std::to_string(mode) + "\n");
        const uint32_t cfg[2] = {kSection, 300};
        CVRX_HDbin2 used, fresh;
        ASSERT_EQ(used.Init(cfg), vrx::kOk);
        ASSERT_EQ(fresh.Init(cfg), vrx::kOk);
        Page earlier(130, 70), page(130, 70), expected(130, 70);
        DrawDocument(earlier, 2);
        // `page` and `expected` have the same seed and so the same pixels. They are separate
        // objects because each run levels its own source.
        DrawDocument(page, 9);
        DrawDocument(expected, 9);
        ASSERT_EQ(used.Process(earlier.src.data(), earlier.dst.data(), vrx::PageViewOf(earlier.Desc())), vrx::kOk);
        ASSERT_EQ(used.Process(page.src.data(), page.dst.data(), vrx::PageViewOf(page.Desc())), vrx::kOk);
        ASSERT_EQ(fresh.Process(expected.src.data(), expected.dst.data(), vrx::PageViewOf(expected.Desc())), vrx::kOk);
        EXPECT_EQ(page.dst, expected.dst) << "mode " << mode;
    }
}

TEST_F(HDbinProcess, FlagImageAllocationFailureLeavesTheDestination) {
    Init();
    // The allocation numbers below are counted for a call without levelling.
    bin.ApplyOverride(vrx::HDbinOverride{});  // levelling off
    Page p(50, 40);
    DrawDocument(p, 5);
    const std::vector<uint8_t> dst = p.dst;
    vrx::platform::FailNthAllocation(3);  // 1: the copy of the page, 2: the 1-bit page, 3: the flag image
    EXPECT_EQ(Run(p), vrx::kOutOfMemory);
    // Zero ends the fault before the second page, which has to succeed.
    vrx::platform::FailNthAllocation(0);
    EXPECT_EQ(p.dst, dst);
    // A failed call must leave no flag image and no edge regions in the handle, so that the next
    // page does not start from half-built data.
    EXPECT_FALSE(bin.flagImage);
    EXPECT_TRUE(bin.edgeRegions.empty());
    Page again(50, 40);
    DrawDocument(again, 5);
    EXPECT_EQ(Run(again), vrx::kOk) << "the handle still works";
}

// Two gray blocks on white, each framed by edges: mode 2 keeps their own
// thresholds, mode 0 makes the large non-small flat regions agree, mode 1
// makes each tree agree.
TEST_F(HDbinProcess, ProcessModesGiveTheirThresholds) {
    // With the same number under all five keys, the limit is 30 whichever key the resolution
    // selects.
    values.minRegionSize.values = {30, 30, 30, 30, 30};
    for (uint32_t mode : {2u, 0u, 1u}) {
        vrxtest::WriteBesideLibrary("TqVRX.ini", "TqVRX.HDBIN2.ProcessMode=" + std::to_string(mode) + "\n");
        CVRX_HDbin2 fresh;
        WriteRecords(values);
        const uint32_t cfg[2] = {kSection, 300};
        ASSERT_EQ(fresh.Init(cfg), vrx::kOk);
        Page p(160, 100, 240);
        p.Rect(10, 10, 70, 90, 120);
        p.Rect(90, 10, 150, 90, 170);
        // Dark lines one pixel high, 26 of them from y = 12 to y = 87, are drawn in the first
        // block only, so the two blocks differ in content as well as in gray level.
        for (uint32_t y = 12; y < 88; y += 3) p.Rect(20, y, 60, y + 1, 60);
        // The stages of Process up to the thresholds (Process gives the
        // regions back once it has written them).
        fresh.width = p.width;
        // The stages are called directly here, so the test sets the page fields they work from.
        fresh.height = p.height;
        fresh.srcRowBytes = p.srcRowBytes;
        fresh.srcPixels = p.src.data();
        // The flag image first holds the page before levelling.
        ASSERT_TRUE(fresh.flagImage.Allocate(p.src.size()));
        // The copy has to be made before LevelBackground, which changes the source pixels in
        // place.
        std::copy(p.src.begin(), p.src.end(), fresh.flagImage.get());
        ASSERT_EQ(fresh.LevelBackground(), vrx::kOk);
        fresh.AdjustForCall();
        ASSERT_EQ(fresh.FlagAndLabel(), vrx::kOk);
        fresh.ThresholdRegions();
        // Collects the distinct thresholds: its size is 1 when all the regions counted agree.
        // Empty and small regions are left out, as mode 0 is not expected to bring them into line.
        std::set<uint32_t> levels;
        for (const CVRX_HDbin2::Region& r : fresh.flatRegions)
            if (r.count != 0 && !r.isSmall) levels.insert(r.threshold);
        if (mode == 2)
            EXPECT_GT(levels.size(), 1u) << "own thresholds";
        else if (mode == 0)
            EXPECT_EQ(levels.size(), 1u) << "one threshold for the page";
        else {
            for (const CVRX_HDbin2::Region& e : fresh.edgeRegions) {
                // Checks only edge regions that have no parent, or whose parent has none; deeper
                // ones are skipped.
                if (e.parent != nullptr && e.parent->parent != nullptr) continue;
                std::set<uint32_t> tree;
                for (const CVRX_HDbin2::Region* f : e.children)
                    if (f->count != 0) tree.insert(f->threshold);
                // At most one rather than exactly one, because an edge region without non-empty
                // children leaves the set empty.
                EXPECT_LE(tree.size(), 1u) << "one threshold per tree";
            }
        }
    }
}

TEST_F(HDbinProcess, EveryModeKeepsRowPaddingBytes) {
    Page p(21, 9, 200, 0, 3);
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        vrxtest::WriteBesideLibrary("TqVRX.ini", "TqVRX.HDBIN2.ProcessMode=" + std::to_string(mode) + "\n");
        CVRX_HDbin2 fresh;
        const uint32_t cfg[2] = {kSection, 300};
        ASSERT_EQ(fresh.Init(cfg), vrx::kOk);
        // 21 pixels fill 3 bytes and the row has 6, so bytes 3 to 5 must still hold this value
        // after the call. It is set afresh for each mode.
        std::fill(p.dst.begin(), p.dst.end(), 0xA5);
        ASSERT_EQ(fresh.Process(p.src.data(), p.dst.data(), vrx::PageViewOf(p.Desc())), vrx::kOk);
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t b = 3; b < p.dstRowBytes; ++b)
                EXPECT_EQ(p.dst[y * p.dstRowBytes + b], 0xA5) << "mode " << mode;
        EXPECT_EQ(p.LightIn(0, 0, p.width, p.height), p.width * p.height) << "200 >= ThresholdBG 110";
    }
}


// Every processor level the machine offers gives the portable loops' bytes,
// in every mode, on a page whose width leaves a ragged tail for the wide
// loops.
TEST_F(HDbinProcess, EveryCpuLevelGivesThePortableBytes) {
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        vrxtest::WriteBesideLibrary("TqVRX.ini", "TqVRX.HDBIN2.ProcessMode=" + std::to_string(mode) +
                                                     "\nTqVRX.HDBIN2.NoiseReductionMode=3\n");
        // Starts empty for each mode, since the seed and so the page change with the mode. The
        // portable level must be the first one visited: the other levels are compared with what it
        // stored here.
        std::vector<uint8_t> portable;
        vrxtest::ForEveryCpuLevel([&](vrx::CpuLevel level) {
            CVRX_HDbin2 fresh;
            const uint32_t cfg[2] = {kSection, 300};
            ASSERT_EQ(fresh.Init(cfg), vrx::kOk);
            // 237 is 29 * 8 + 5 and also 14 * 16 + 13, so neither 8 nor 16 pixels at a time come
            // out even.
            Page p(237, 131, 255, 5, 1);
            DrawDocument(p, 11 + mode);
            ASSERT_EQ(fresh.Process(p.src.data(), p.dst.data(), vrx::PageViewOf(p.Desc())), vrx::kOk);
            if (level == vrx::CpuLevel::kPortable)
                portable = p.dst;
            else
                EXPECT_EQ(p.dst, portable) << "mode " << mode;
        });
    }
}

}  // namespace
