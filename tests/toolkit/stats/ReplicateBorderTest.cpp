// Replicated row window: centre rows, replicated borders, rows beyond the
// page, a one-row page, and allocation failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/AllocationFault.h"
#include "toolkit/stats/CReplicateBorder.h"

namespace {

using namespace vrx;

// Page of 4 columns x 3 rows, value 10 * row + column, rows 6 bytes apart.
struct SmallPage {
    static constexpr uint32_t kWidth = 4, kHeight = 3, kStride = 6;
    uint8_t bytes[kStride * kHeight];
    SmallPage() {
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kStride; ++x) bytes[y * kStride + x] = static_cast<uint8_t>(10 * y + x);
    }
};

std::vector<uint8_t> RowBytes(const uint8_t* row, uint32_t count) { return {row, row + count}; }

TEST(ReplicateBorder, GetRowsWithRadiusZeroIsTheCentreRowFromTheFirstPixel) {
    SmallPage page;
    CReplicateBorder window(SmallPage::kWidth, SmallPage::kHeight, SmallPage::kStride, 2, page.bytes);
    const uint8_t* row[1];
    window.GetRows(row, 0);
    EXPECT_EQ(RowBytes(row[0], 4), (std::vector<uint8_t>{0, 1, 2, 3}));
    window.Advance();
    window.GetRows(row, 0);
    EXPECT_EQ(RowBytes(row[0], 4), (std::vector<uint8_t>{10, 11, 12, 13}));
}

TEST(ReplicateBorder, RowsAreExtendedByTheirEndPixelsAndTheEdgeRowsRepeat) {
    SmallPage page;
    CReplicateBorder window(SmallPage::kWidth, SmallPage::kHeight, SmallPage::kStride, 2, page.bytes);
    const uint8_t* rows[5];
    // Centred on row 0: rows -2, -1 repeat row 0; bytes past a row's width
    // (4, 5) never appear.
    window.GetRows(rows, 2);
    const std::vector<uint8_t> row0 = {0, 0, 0, 1, 2, 3, 3, 3};
    EXPECT_EQ(RowBytes(rows[0], 8), row0);
    EXPECT_EQ(RowBytes(rows[1], 8), row0);
    EXPECT_EQ(RowBytes(rows[2], 8), row0);
    EXPECT_EQ(RowBytes(rows[4], 8), (std::vector<uint8_t>{20, 20, 20, 21, 22, 23, 23, 23}));
    // Centred on the last row: the rows below repeat it.
    window.Advance();
    window.Advance();
    window.GetRows(rows, 1);
    EXPECT_EQ(RowBytes(rows[0], 6), (std::vector<uint8_t>{10, 10, 11, 12, 13, 13}));
    EXPECT_EQ(RowBytes(rows[2], 6), (std::vector<uint8_t>{20, 20, 21, 22, 23, 23}));
}

TEST(ReplicateBorder, OnePageRowFillsEveryWindowRow) {
    const uint8_t row[3] = {5, 6, 7};
    CReplicateBorder window(3, 1, 3, 3, row);
    const uint8_t* rows[7];
    window.GetRows(rows, 3);
    for (const uint8_t* r : rows) EXPECT_EQ(RowBytes(r, 9), (std::vector<uint8_t>{5, 5, 5, 5, 6, 7, 7, 7, 7}));
}

TEST(ReplicateBorder, FailedAllocationIsReportedAndNothingIsRead) {
    SmallPage page;
    for (uint32_t nth : {1u, 2u}) {
        platform::FailNthAllocation(nth);
        CReplicateBorder window(SmallPage::kWidth, SmallPage::kHeight, SmallPage::kStride, 2, page.bytes);
        EXPECT_FALSE(window.IsReady());
        window.Advance();  // harmless
    }
    platform::FailNthAllocation(0);
}

}  // namespace
