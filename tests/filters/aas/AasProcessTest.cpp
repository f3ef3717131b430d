// The AAS page sequence: descriptor checks, failed allocations, repeated
// pages on one object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AasRecord.h"
#include "AasStage.h"
#include "DocumentPage.h"
#include "FailureWalk.h"
#include "filters/aas/CVRX_AAS.h"
#include "platform/AllocationFault.h"

namespace {

using namespace vrx;
using vrxtest::AasPages;

// Runs whole pages through CVRX_AAS::Process and judges the result code together with the
// destination bytes. Configure stands in for Init: it writes both copies of the record and the
// resolution directly, and must run before the first page. The destination starts out filled with
// a marker byte, so a refused page can be told from a written one, provided it is refilled before
// a used buffer is tested again.
void Configure(CVRX_AAS& aas, const AASParamRecord& record = vrxtest::ValidAasRecord()) {
    aas.aasParams = record;
    aas.baseParams = record;
    aas.resolution = 300;
}

AasPages Document(uint32_t w, uint32_t h, uint32_t seed = 1) {
    // Three bytes of padding make each row longer than its pixels: at width 40 the source row is
    // 43 bytes and the destination row 5 + 3 = 8. Code that took the width for the row length
    // would go wrong.
    AasPages pages(w, h, 0, 3);
    pages.src = vrxtest::DocumentPage(w, h, pages.srcRowBytes, seed);
    return pages;
}

Result ProcessPage(CVRX_AAS& aas, AasPages& pages, int32_t brightness = 0, int32_t contrast = 0) {
    return aas.Process(pages.src.data(), pages.dst.data(), vrxtest::ViewOf(pages), brightness, contrast);
}

TEST(AasProcess, DescriptorChecksComeFirst) {
    CVRX_AAS aas;
    Configure(aas);
    AasPages pages = Document(40, 30);
    // A good page comes first, so the refusals below are made by an object that already holds the
    // state of a page.
    ASSERT_EQ(ProcessPage(aas, pages), kOk);
    struct Case {
        const char* what;
        void (*change)(PageView&);
        Result expected;
    };
    // A width of 40 needs 40 source bytes and (40 + 7) / 8 = 5 destination bytes per row, so 39
    // and 4 are each one short. The zero cases change both sides together to get past the
    // comparison of sizes, and end in kOutOfMemory rather than kInvalid.
    const Case cases[] = {
        {"widths differ", [](PageView& v) { v.dst.width = 39; }, kInvalid},
        {"heights differ", [](PageView& v) { v.dst.height = 31; }, kInvalid},
        {"8-bit destination", [](PageView& v) { v.dst.bitCount = 8; }, kInvalid},
        {"24-bit source", [](PageView& v) { v.src.bitCount = 24; }, kInvalid},
        {"short source rows", [](PageView& v) { v.src.rowBytes = 39; }, kInvalid},
        {"short destination rows", [](PageView& v) { v.dst.rowBytes = 4; }, kInvalid},
        {"zero height", [](PageView& v) { v.src.height = v.dst.height = 0; }, kOutOfMemory},
        {"zero width", [](PageView& v) { v.src.width = v.dst.width = 0; }, kOutOfMemory},
    };
    for (const Case& c : cases) {
        pages.ResetDestination();
        PageView v = vrxtest::ViewOf(pages);
        c.change(v);
        EXPECT_EQ(aas.Process(pages.src.data(), pages.dst.data(), v, 0, 0), c.expected) << c.what;
        EXPECT_TRUE(pages.Untouched()) << c.what;
    }
}

TEST(AasProcess, EveryFailedAllocationGives256OrTheSameBytes) {
    // Allocations with a fallback (the bit mask of kept boxes, the core
    // boxes, the group tallies and their sweep's rows) give the page's
    // bytes; every other one gives 256 with the destination untouched.
    AasPages expected = Document(260, 180);
    {
        CVRX_AAS aas;
        Configure(aas);
        ASSERT_EQ(ProcessPage(aas, expected), kOk);
        ASSERT_GT(aas.nextGroupLabel, 1u) << "the page has groups, so every stage allocates";
    }
    std::unique_ptr<CVRX_AAS> aas;
    AasPages pages = Document(260, 180);
    uint32_t fellBack = 0;
    vrxtest::FailureWalk walk;
    walk.what = "document page";
    // Each new object starts with nothing allocated, so no buffer left from an earlier page can
    // hide an allocation.
    walk.create = [&] {
        aas = std::make_unique<CVRX_AAS>();
        Configure(*aas);
    };
    walk.process = [&] {
        // Without the refill, bytes from an earlier successful run would make a failed page look
        // written.
        pages.ResetDestination();
        return ProcessPage(*aas, pages);
    };
    walk.untouched = [&] { return pages.Untouched(); };
    // Compares the padding too; it carries the marker in both buffers unless Process writes past
    // the pixels of a row.
    walk.correct = [&] { return pages.dst == expected.dst; };
    walk.destroy = [&] { aas.reset(); };
    walk.outOfMemory = kOutOfMemory;
    walk.fallbacks = true;
    walk.fellBack = &fellBack;
    // The total is a lower bound, while the number of fallbacks below is exact: a fifth allocation
    // that fell back would fail the test.
    EXPECT_GE(vrxtest::RunFailureWalk(walk), 14u) << "class map, window tables, row arrays, regions, groups, binarization";
    EXPECT_EQ(fellBack, 4u) << "the mask, the core boxes, the tallies and the sweep's rows";
}

TEST(AasProcess, PagesOnOneObjectAreIndependent) {
    CVRX_AAS reused, fresh;
    Configure(reused);
    Configure(fresh);
    AasPages large = Document(300, 220, 7);
    AasPages small = Document(97, 61, 3);
    AasPages alone = Document(97, 61, 3);
    // The larger page with non-zero brightness and contrast goes first, so oversized buffers or
    // leftover settings would show up in the small page that follows.
    ASSERT_EQ(ProcessPage(reused, large, 20, 30), kOk);
    ASSERT_EQ(ProcessPage(reused, small), kOk);
    ASSERT_EQ(ProcessPage(fresh, alone), kOk);
    EXPECT_EQ(small.dst, alone.dst);
}

TEST(AasProcess, UnknownVarianceWindowFailsBeforeTheDestination) {
    CVRX_AAS aas;
    AASParamRecord r = vrxtest::ValidAasRecord();
    // The value reaches Process only because Configure bypasses Init; the page must be refused
    // before any destination byte changes.
    r.varianceWindow = 3;
    Configure(aas, r);
    AasPages pages = Document(40, 30);
    EXPECT_EQ(ProcessPage(aas, pages), kInvalid);
    EXPECT_TRUE(pages.Untouched());
}

}  // namespace
