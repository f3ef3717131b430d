// Rolling integral tables: window sums against direct sums, the rebuild near
// the 32-bit limit, radius 0, and allocation failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "EveryCpuLevel.h"
#include "platform/AllocationFault.h"
#include "toolkit/stats/CIntegralImage.h"
#include "toolkit/stats/CIntegralSqImage.h"
#include "toolkit/stats/CReplicateBorder.h"

namespace {

using namespace vrx;

// Window sum over window rows a..b-1 and table columns c..d-1.
uint32_t WindowSum(CIntegralBase& table, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t** rows = table.Rows();
    return rows[b][d] - rows[a][d] - rows[b][c] + rows[a][c];
}

// Drives both tables down a page the way the filters do and checks every
// full-window sum at every row and column against the direct sum.
void CheckAgainstDirectSums(const std::vector<uint8_t>& page, uint32_t width, uint32_t height,
                            uint32_t radius, uint32_t* rebuilds) {
    CReplicateBorder window(width, height, static_cast<int32_t>(width), radius, page.data());
    CIntegralImage values(width, height, width, radius);
    CIntegralSqImage squares(width, height, width, radius);
    ASSERT_TRUE(window.IsReady());
    ASSERT_NE(values.Rows(), nullptr);
    ASSERT_NE(squares.Rows(), nullptr);
    const uint32_t side = 2 * radius + 1;
    std::vector<const uint8_t*> rows(side);
    window.GetRows(rows.data(), radius);
    values.Build(rows.data());
    squares.Build(rows.data());
    const auto at = [&](int64_t x, int64_t y) -> uint32_t {
        x = std::clamp<int64_t>(x, 0, width - 1);
        y = std::clamp<int64_t>(y, 0, height - 1);
        return page[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
    };
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint64_t sum = 0, sumSq = 0;
            for (int64_t dy = -int64_t{radius}; dy <= int64_t{radius}; ++dy)
                for (int64_t dx = -int64_t{radius}; dx <= int64_t{radius}; ++dx) {
                    const uint32_t p = at(int64_t{x} + dx, int64_t{y} + dy);
                    sum += p;
                    sumSq += p * p;
                }
            ASSERT_EQ(WindowSum(values, 0, side, x, x + side), sum) << x << "," << y;
            ASSERT_EQ(WindowSum(squares, 0, side, x, x + side), sumSq) << x << "," << y;
        }
        window.Advance();
        window.GetRows(rows.data(), radius);
        values.Slide(rows.data());
        squares.Slide(rows.data());
        // A rebuild resets the origin row to zero.
        if (rebuilds != nullptr && squares.Rows()[0][squares.TableWidth() - 1] == 0) ++*rebuilds;
    }
}

// At every processor level the machine offers: the vector rows run four or
// eight cells at a time, and the widths leave every length of tail.
TEST(IntegralImage, WindowSumsMatchDirectSumsOnRandomPages) {
    vrxtest::ForEveryCpuLevel([](CpuLevel) {
        std::mt19937 random(7);
        for (uint32_t radius : {0u, 1u, 3u, 5u}) {
            for (uint32_t width : {1u + random() % 23, 30u + random() % 40}) {
                const uint32_t height = 1 + random() % 19;
                std::vector<uint8_t> page(width * height);
                for (uint8_t& p : page) p = static_cast<uint8_t>(random());
                SCOPED_TRACE(testing::Message() << "radius " << radius << ", width " << width);
                CheckAgainstDirectSums(page, width, height, radius, nullptr);
            }
        }
    });
}

TEST(IntegralImage, LongPageOf255StaysExactAcrossRebuilds) {
    // 40 wide, radius 3: the square table is rebuilt every few hundred rows.
    const uint32_t width = 40, height = 3000, radius = 3;
    std::vector<uint8_t> page(width * height, 255);
    uint32_t rebuilds = 0;
    CheckAgainstDirectSums(page, width, height, radius, &rebuilds);
    EXPECT_GT(rebuilds, 1u);
}

TEST(IntegralImage, RadiusZeroIsThePixelAndATableOfTwoRows) {
    const uint8_t row[3] = {0, 17, 255};
    const uint8_t* rows[1] = {row};
    CIntegralImage values(3, 1, 3, 0);
    CIntegralSqImage squares(3, 1, 3, 0);
    EXPECT_EQ(values.TableRows(), 2u);
    EXPECT_EQ(values.TableWidth(), 4u);
    values.Build(rows);
    squares.Build(rows);
    for (uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(WindowSum(values, 0, 1, j, j + 1), row[j]);
        EXPECT_EQ(WindowSum(squares, 0, 1, j, j + 1), uint32_t{row[j]} * row[j]);
    }
}

TEST(IntegralImage, SevenBySevenOf255) {
    std::vector<uint8_t> page(7 * 7, 255);
    CReplicateBorder window(7, 7, 7, 3, page.data());
    const uint8_t* rows[7];
    window.GetRows(rows, 3);
    CIntegralImage values(7, 7, 7, 3);
    CIntegralSqImage squares(7, 7, 7, 3);
    values.Build(rows);
    squares.Build(rows);
    EXPECT_EQ(WindowSum(values, 0, 7, 3, 10), 49u * 255u);
    EXPECT_EQ(WindowSum(squares, 0, 7, 3, 10), 49u * 65025u);
}

TEST(IntegralImage, FailedAllocationLeavesNoTable) {
    for (uint32_t nth : {1u, 2u}) {
        platform::FailNthAllocation(nth);
        CIntegralImage values(100, 10, 100, 3);
        EXPECT_EQ(values.Rows(), nullptr) << nth;
    }
    platform::FailNthAllocation(0);
    CIntegralImage values(100, 10, 100, 3);
    EXPECT_NE(values.Rows(), nullptr);
}

}  // namespace
