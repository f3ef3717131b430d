// Error diffusion, the decision map and packing of destination rows.
#include <gtest/gtest.h>

#include <vector>

#include "filters/aas/DecisionMap.h"
#include "filters/aas/ErrorDiffusion.h"

namespace {

using namespace vrx;

struct Errors {
    std::vector<int8_t> rows;
    DiffusionRows diffusion;
    explicit Errors(uint32_t width) : rows(3 * DiffusionRows::RowLength(width), 0), diffusion(rows.data(), width) {}
    int8_t Current(uint32_t width, uint32_t x) const { return rows[2 * DiffusionRows::RowLength(width) + x + 2]; }
};

TEST(ErrorDiffusion, FirstPixelsOfAMidGrayPage) {
    Errors e(4);
    EXPECT_EQ(e.diffusion.Step(0, 127), kDecideBlack);
    EXPECT_EQ(e.Current(4, 0), 127);
    EXPECT_EQ(e.diffusion.Step(1, 127), kDecideWhite) << "2 x 127 / 8 = 31, v = 158";
    EXPECT_EQ(e.Current(4, 1), -97);
}

TEST(ErrorDiffusion, WhitePageKeepsNoError) {
    constexpr uint32_t kWidth = 9;
    Errors e(kWidth);
    for (int y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) EXPECT_EQ(e.diffusion.Step(x, 255), kDecideWhite);
        e.diffusion.NextRow();
    }
    for (const int8_t error : e.rows) EXPECT_EQ(error, 0);
}

TEST(ErrorDiffusion, QuarterGrayComesOutAQuarterWhite) {
    // A gray level of 64 everywhere: the rows' average stays near a quarter
    // white, and a fresh object repeats the same pattern.
    constexpr uint32_t kWidth = 40;
    auto pattern = [] {
        Errors e(kWidth);
        std::vector<uint8_t> out;
        for (int y = 0; y < 40; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) out.push_back(e.diffusion.Step(x, 64));
            e.diffusion.NextRow();
        }
        return out;
    };
    const std::vector<uint8_t> out = pattern();
    size_t white = 0;
    for (const uint8_t d : out) white += d == kDecideWhite;
    EXPECT_NEAR(static_cast<double>(white) / static_cast<double>(out.size()), 0.25, 0.02);
    EXPECT_EQ(out, pattern());
}

TEST(DecisionMap, OrCombinesAndWriteReplaces) {
    uint8_t row[2] = {};
    OrTwoBit(row, 5, kDecideBlack);
    OrTwoBit(row, 5, kDecideWhite);
    EXPECT_EQ(ReadTwoBit(row, 5), kDecideDiffuse) << "black OR white";
    OrTwoBit(row, 0, kDecideBlack);
    OrTwoBit(row, 0, kDecideDiffuse);
    EXPECT_EQ(ReadTwoBit(row, 0), kDecideDiffuse);
    WriteTwoBit(row, 5, kDecideBlack);
    EXPECT_EQ(ReadTwoBit(row, 5), kDecideBlack);
    EXPECT_EQ(ReadTwoBit(row, 4), kUndecided);
    EXPECT_EQ(row[0], 0xC0) << "pixel 0 in the two high bits";
}

TEST(DecisionMap, PackingWritesWholeBytesAndZeroesPastTheLastPixel) {
    constexpr uint32_t kWidth = 13;
    for (const uint8_t all : {kDecideBlack, kDecideWhite}) {
        uint8_t decisions[4] = {};
        for (uint32_t x = 0; x < kWidth; ++x) WriteTwoBit(decisions, x, all);
        uint8_t dst[3] = {0x5A, 0x5A, 0x5A};
        PackWhiteRow(decisions, kWidth, dst);
        const bool white = all == kDecideWhite;
        EXPECT_EQ(dst[0], white ? 0xFF : 0x00);
        EXPECT_EQ(dst[1], white ? 0xF8 : 0x00) << "pixels 8 .. 12 in the five high bits";
        EXPECT_EQ(dst[2], 0x5A) << "past the row's pixels";
    }
    // Only decision 2 is white; 1 and 3 are black.
    uint8_t decisions[2] = {};
    const uint8_t pattern[8] = {2, 1, 3, 2, 0, 2, 2, 1};
    for (uint32_t x = 0; x < 8; ++x) WriteTwoBit(decisions, x, pattern[x]);
    uint8_t dst = 0;
    PackWhiteRow(decisions, 8, &dst);
    EXPECT_EQ(dst, 0x96);
}

}  // namespace
