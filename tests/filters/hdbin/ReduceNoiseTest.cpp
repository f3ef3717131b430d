// Speck removal on 1-bit pages: size limit, colours by mode, bytes of runs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "EveryCpuLevel.h"
#include "filters/hdbin/CVRX_HDbin2.h"
#include "toolkit/labeling/CLabelingBW.h"
#include "toolkit/labeling/TResultVector.h"

namespace {

using vrx::CVRX_HDbin2;

// A 1-bit page drawn from text rows: '#' dark, '.' light.
struct BitPage {
    uint32_t width, height, rowBytes;
    std::vector<uint8_t> bits;
    explicit BitPage(const std::vector<std::string>& rows, uint32_t pad = 1)
        : width(static_cast<uint32_t>(rows[0].size())), height(static_cast<uint32_t>(rows.size())),
          rowBytes((width + 7) / 8 + pad), bits(rowBytes * height, 0xFF) {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                if (rows[y][x] == '#') bits[y * rowBytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
    bool dark(uint32_t x, uint32_t y) const { return !((bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1); }
};

vrx::Result Reduce(BitPage& page, uint32_t mode, int32_t limit) {
    CVRX_HDbin2 bin;
    bin.width = page.width;
    bin.height = page.height;
    bin.dstRowBytes = page.rowBytes;
    bin.dstPixels = page.bits.data();
    bin.settings.NoiseReductionMode = mode;
    bin.noiseArea = limit;
    return bin.ReduceNoise();
}

const std::vector<std::string> kSpecks = {
    "....................",
    ".#.......##.........",
    "..#......##.........",
    ".#.#......#.........",
    "....................",
    "............#######.",
    "............###.###.",
    "............#######.",
};

TEST(ReduceNoise, FourPixelDotGoesFivePixelDotStays) {
    BitPage page(kSpecks);
    ASSERT_EQ(Reduce(page, 1, 4), vrx::kOk);
    EXPECT_FALSE(page.dark(1, 1)) << "4 pixels touching diagonally form one speck";
    EXPECT_FALSE(page.dark(3, 3));
    EXPECT_TRUE(page.dark(9, 1)) << "5 pixels stay";
    EXPECT_TRUE(page.dark(14, 6 - 1));
    EXPECT_FALSE(page.dark(15, 6)) << "mode 1 leaves the pin hole";
}

TEST(ReduceNoise, PinHolesByMode) {
    BitPage three(kSpecks);
    ASSERT_EQ(Reduce(three, 3, 4), vrx::kOk);
    EXPECT_TRUE(three.dark(15, 6)) << "mode 3 fills the one-pixel hole";
    EXPECT_FALSE(three.dark(1, 1));

    BitPage two(kSpecks);
    ASSERT_EQ(Reduce(two, 2, 4), vrx::kOk);
    EXPECT_TRUE(two.dark(15, 6));
    EXPECT_TRUE(two.dark(1, 1)) << "mode 2 keeps dark specks";
}

TEST(ReduceNoise, ZeroOrNegativeLimitChangesNothing) {
    for (int32_t limit : {0, -1, INT32_MIN}) {
        BitPage page(kSpecks);
        const std::vector<uint8_t> before = page.bits;
        ASSERT_EQ(Reduce(page, 3, limit), vrx::kOk);
        EXPECT_EQ(page.bits, before) << "limit " << limit;
    }
}

TEST(ReduceNoise, RunsInvertOnlyTheirOwnBits) {
    // A dark run of columns 9..30 (spanning four bytes) on light paper in a
    // page whose other bits are all light: only those bits flip.
    std::vector<std::string> rows(3, std::string(40, '.'));
    rows[1].replace(9, 22, std::string(22, '#'));
    rows[1][3] = '#';  // a speck inside the first byte
    BitPage page(rows, 2);
    ASSERT_EQ(Reduce(page, 1, 30), vrx::kOk);
    for (uint8_t byte : page.bits) EXPECT_EQ(byte, 0xFF);
}

// The page with every component that LabelSmall finds of the mode's
// classes inverted bit by bit.
std::vector<uint8_t> FlippedByLabeling(const BitPage& page, uint32_t mode, uint32_t limit) {
    vrx::ResultVector small;
    EXPECT_TRUE(vrx::CLabelingBW(page.width, page.height, page.rowBytes, page.bits.data()).LabelSmall(&small, false, limit, nullptr));
    std::vector<uint8_t> bits = page.bits;
    for (const auto& speck : small) {
        if ((mode & (speck.value == 1 ? 1u : 2u)) == 0) continue;
        for (const vrx::RunSpan& run : speck.runs)
            for (uint32_t x = run.left; x <= run.right; ++x) bits[run.row * page.rowBytes + x / 8] ^= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return bits;
}

TEST(ReduceNoise, RandomPagesAsTheLabelingFlipsThem) {
    // Limits from 0 past the largest the small-component finder takes, so
    // both ways of finding the specks are compared with the labeling.
    vrxtest::ForEveryCpuLevel([](vrx::CpuLevel) {
        std::mt19937 random(316);
        for (int trial = 0; trial < 300; ++trial) {
            const uint32_t width = 1 + random() % 130, height = 1 + random() % 70;
            const uint32_t density = random() % 101;
            std::vector<std::string> rows(height, std::string(width, '.'));
            for (auto& row : rows)
                for (char& p : row) p = random() % 100 < density ? '#' : '.';
            BitPage page(rows, random() % 3);
            for (uint32_t y = 0; y < height; ++y)  // bits after the row's pixels are the caller's
                for (uint32_t x = width; x < page.rowBytes * 8; ++x)
                    if (random() % 2) page.bits[y * page.rowBytes + x / 8] ^= static_cast<uint8_t>(0x80 >> (x % 8));
            const uint32_t mode = 1 + random() % 3;
            const int32_t limit = trial % 80;
            const std::vector<uint8_t> expected = FlippedByLabeling(page, mode, static_cast<uint32_t>(limit));
            ASSERT_EQ(Reduce(page, mode, limit), vrx::kOk);
            EXPECT_EQ(page.bits, expected) << "trial " << trial << " " << width << "x" << height << " mode " << mode
                                           << " limit " << limit;
        }
    });
}

}  // namespace
