// Error diffusion, the decision map, the row loops around the diffusion and
// packing of destination rows.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "EveryCpuLevel.h"
#include "filters/aas/DecisionMap.h"
#include "filters/aas/DiffusionWavefront.h"
#include "filters/aas/ErrorDiffusion.h"
#include "filters/aas/RowDecisions.h"

namespace {

using namespace vrx;

// Owns the error storage that the diffusion under test works in: three rows of `RowLength(width)`
// entries, zeroed so that a page starts without error. `rows` has to stay declared before
// `diffusion`, because members are initialized in declaration order and `diffusion` takes
// `rows.data()`.
struct Errors {
    std::vector<int8_t> rows;
    DiffusionRows diffusion;
    explicit Errors(uint32_t width) : rows(3 * DiffusionRows::RowLength(width), 0), diffusion(rows.data(), width) {}
    // Reads the error of pixel x from the third stored row, two entries in from its start. The
    // test using it asks before any `NextRow`, while that row is the one `Step` writes.
    int8_t Current(uint32_t width, uint32_t x) const { return rows[2 * DiffusionRows::RowLength(width) + x + 2]; }
};

// A pixel's error is its value less what was printed. 127 prints black and leaves 127 - 0 = 127; a
// quarter of that reaches the next pixel, whose 127 + 31 = 158 prints white and leaves 158 - 255 =
// -97.
TEST(ErrorDiffusion, FirstPixelsOfAMidGrayPage) {
    Errors e(4);
    EXPECT_EQ(e.diffusion.Step(0, 127), kDecideBlack);
    EXPECT_EQ(e.Current(4, 0), 127);
    EXPECT_EQ(e.diffusion.Step(1, 127), kDecideWhite) << "2 x 127 / 8 = 31, v = 158";
    EXPECT_EQ(e.Current(4, 1), -97);
}

// Level 255 printed white leaves 255 - 255 = 0, so nothing may build up. Four rows are more than
// the three stored, so storage is also reused.
TEST(ErrorDiffusion, WhitePageKeepsNoError) {
    constexpr uint32_t kWidth = 9;
    Errors e(kWidth);
    for (int y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) EXPECT_EQ(e.diffusion.Step(x, 255), kDecideWhite);
        e.diffusion.NextRow();
    }
    // Walks the whole buffer, so the entries beside the pixels must have stayed zero as well.
    for (const int8_t error : e.rows) EXPECT_EQ(error, 0);
}

TEST(ErrorDiffusion, QuarterGrayComesOutAQuarterWhite) {
    // A gray level of 64 everywhere: the rows' average stays near a quarter
    // white, and a fresh object repeats the same pattern.
    constexpr uint32_t kWidth = 40;
    // Each call builds its own `Errors`, so the second run can only match the first if nothing
    // carries over outside that object.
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
    // 64 / 255 is about 0.251. Of 1600 pixels, the tolerance of 0.02 lets 32 more or fewer than
    // 400 come out white.
    EXPECT_NEAR(static_cast<double>(white) / static_cast<double>(out.size()), 0.25, 0.02);
    EXPECT_EQ(out, pattern());
}

// Four pixels share a byte, so pixel 5 lies in `row[1]` next to pixel 4. Black is 1, white 2 and
// diffuse 3, which is why black OR white reads back as diffuse.
TEST(DecisionMap, OrCombinesAndWriteReplaces) {
    uint8_t row[2] = {};
    OrTwoBit(row, 5, kDecideBlack);
    OrTwoBit(row, 5, kDecideWhite);
    EXPECT_EQ(ReadTwoBit(row, 5), kDecideDiffuse) << "black OR white";
    OrTwoBit(row, 0, kDecideBlack);
    OrTwoBit(row, 0, kDecideDiffuse);
    EXPECT_EQ(ReadTwoBit(row, 0), kDecideDiffuse);
    // Pixel 5 holds 3 here; an OR with black would leave it at 3, so reading black back shows that
    // the old bits were cleared first.
    WriteTwoBit(row, 5, kDecideBlack);
    EXPECT_EQ(ReadTwoBit(row, 5), kDecideBlack);
    EXPECT_EQ(ReadTwoBit(row, 4), kUndecided);
    EXPECT_EQ(row[0], 0xC0) << "pixel 0 in the two high bits";
}

// Rows diffused side by side, one to four at once, give every pixel the
// decision and the error it gets row after row, on narrow and odd pages
// too; a fixed decision masks only the pixel's result.
TEST(ErrorDiffusion, RowsAtOnceMatchRowAfterRow) {
    // A fixed seed makes the same pages on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    uint8_t tone[256];
    for (uint8_t& t : tone) t = static_cast<uint8_t>(rng());
    for (const uint32_t rowsAtOnce : {1u, 2u, 3u, 4u})
    for (const uint32_t width : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 64u, 257u})
        for (const uint32_t height : {1u, 2u, 3u, 5u, 6u, 9u}) {
            std::vector<uint8_t> gray(width * height), fixed(width * height);
            for (size_t i = 0; i < gray.size(); ++i) {
                gray[i] = static_cast<uint8_t>(rng());
                // About one pixel in five gets a fixed decision, black or white; the others stay
                // undecided and take the diffusion result.
                fixed[i] = rng() % 5 == 0 ? static_cast<uint8_t>(kDecideBlack + rng() % 2) : uint8_t{kUndecided};
            }
            // `one` is stepped pixel by pixel as the reference, `two` takes several rows per call.
            // Both start from zero errors.
            Errors one(width), two(width);
            std::vector<uint8_t> expected(width * height), paired(width * height);
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    // `Step` runs for fixed pixels too, since their error still has to reach the
                    // neighbours; only the stored result is overridden.
                    const uint8_t d = one.diffusion.Step(x, tone[gray[y * width + x]]);
                    expected[y * width + x] = fixed[y * width + x] != kUndecided ? fixed[y * width + x] : d;
                }
                one.diffusion.NextRow();
            }
            for (uint32_t y = 0; y < height; y += rowsAtOnce) {
                // The last group may be short: height 6 with four rows at once gives a group of 4,
                // then one of 2.
                const uint32_t rows = std::min(rowsAtOnce, height - y);
                const uint8_t* g[4] = {};
                uint8_t* f[4] = {};
                for (uint32_t r = 0; r < rows; ++r) g[r] = &gray[(y + r) * width], f[r] = &paired[(y + r) * width];
                // The row count is a template argument, so the runtime count needs a switch.
                // `rows` is 1 to 4 here, which leaves 4 for the default. No `NextRow` follows, as
                // `DiffuseRows` must leave the stored rows ready for the next group.
                switch (rows) {
                    case 1: two.diffusion.DiffuseRows<1>(g, tone, f); break;
                    case 2: two.diffusion.DiffuseRows<2>(g, tone, f); break;
                    case 3: two.diffusion.DiffuseRows<3>(g, tone, f); break;
                    default: two.diffusion.DiffuseRows<4>(g, tone, f); break;
                }
            }
            // Fills the undecided entries of `fixed` from `paired` in place, so `fixed` holds the
            // final decisions afterwards and can be compared with `expected`.
            RunPixelLoop<TakeDiffusion>(fixed.data(), paired.data(), fixed.size());
            EXPECT_EQ(fixed, expected) << width << " x " << height << ", " << rowsAtOnce << " at once";
            // The kept rows hold the same errors, in the same roles.
            std::vector<int8_t> oneRows, twoRows;
            // The stored errors are compared through their effect: one more row at level 128,
            // close to the switch from black to white, turns differing errors into differing
            // decisions.
            for (uint32_t x = 0; x < width; ++x) {
                oneRows.push_back(one.diffusion.Step(x, 128));
                twoRows.push_back(two.diffusion.Step(x, 128));
            }
            EXPECT_EQ(oneRows, twoRows) << width << " x " << height << ": the next row's decisions";
        }
}

#ifdef VRX_SSE2
// Bands diffused as a wavefront give every pixel the decision it gets row
// after row, band after band (so each starts from the errors of the one
// before), on narrow and odd widths and through tones that saturate or
// hover at the white point; the kept rows end holding the last two rows'
// errors in their roles.
TEST(ErrorDiffusion, WavefrontBandsMatchRowAfterRow) {
    using Wavefront = DiffusionWavefront<4>;
    constexpr uint32_t kRows = Wavefront::kRows, kBands = 3, kHeight = kRows * kBands;
    std::mt19937 rng(11);
    uint8_t randomTone[256], edgeTone[256];
    for (uint32_t i = 0; i < 256; ++i) {
        randomTone[i] = static_cast<uint8_t>(rng());
        // 0 and 255 drive the sums to their ends, while 127 and 128 sit around the white point,
        // where a small slip in an error flips the decision.
        const uint8_t edges[] = {0, 255, 127, 128, 1, 254};
        edgeTone[i] = edges[rng() % 6];
    }
    vrxtest::ForEveryCpuLevel([&](CpuLevel) {
        for (const uint8_t* tone : {randomTone, edgeTone})
            for (const uint32_t width : {1u, 2u, 3u, 5u, 16u, 17u, 64u, 257u}) {
                std::vector<uint8_t> gray(static_cast<size_t>(width) * kHeight);
                // The generator runs on across processor levels, so each level gets other pages;
                // the reference is therefore recomputed along with them.
                for (uint8_t& g : gray) g = static_cast<uint8_t>(rng());
                Errors one(width), band(width);
                std::vector<uint8_t> expected(gray.size()), diffused(gray.size());
                for (uint32_t y = 0; y < kHeight; ++y) {
                    for (uint32_t x = 0; x < width; ++x)
                        expected[y * width + x] = one.diffusion.Step(x, tone[gray[y * width + x]]);
                    one.diffusion.NextRow();
                }
                // Four of the scratch arrays need one entry per row and step, `feeds` one per
                // step. The wavefront is handed raw pointers into these vectors, so they must
                // outlive it and not be resized.
                const size_t entries = kRows * Wavefront::Steps(width);
                std::vector<int16_t> toneRows(entries), tone8(entries);
                std::vector<uint8_t> values(entries), valueRows(entries);
                std::vector<uint32_t> feeds(Wavefront::Steps(width));
                Wavefront wavefront(width, {toneRows.data(), tone8.data(), values.data(), valueRows.data(), feeds.data()});
                for (uint32_t y = 0; y < kHeight; y += kRows) {
                    const uint8_t* g[kRows];
                    uint8_t* d[kRows];
                    for (uint32_t r = 0; r < kRows; ++r) g[r] = &gray[(y + r) * width], d[r] = &diffused[(y + r) * width];
                    // `band.diffusion` carries the errors from one band to the next. There is no
                    // `NextRow` here: the band itself must leave the rows in the roles the next
                    // one expects.
                    wavefront.DiffuseBand(g, tone, band.diffusion, d);
                }
                EXPECT_EQ(diffused, expected) << "width " << width;
                std::vector<int8_t> oneRows, bandRows;
                for (uint32_t x = 0; x < width; ++x) {
                    oneRows.push_back(one.diffusion.Step(x, 128));
                    bandRows.push_back(band.diffusion.Step(x, 128));
                }
                EXPECT_EQ(oneRows, bandRows) << "width " << width << ": the next row's decisions";
            }
    });
}
#endif

// Thresholds and shifts of the decision tables: plain, small shifts, shifts
// that wrap in 16 bits either way, and shifts that make every level white
// or none.
const struct ShiftSetting {
    uint8_t threshold;
    // Kept unsigned and cast to `int16_t` for the code under test; sums agree modulo 65536. 65535
    // acts as -1, so adding it lowers a level by one. With 32600 and threshold 0, level 167 gives
    // 32767 and is white, while 168 wraps to -32768 and is black.
    uint16_t white, black;
} kShiftSettings[] = {{100, 0, 0},         {128, 20, 15},      {0, 32600, 0}, {255, 0, 40000},
                      {200, 65535, 65535}, {10, 32767, 32768}, {255, 255, 0}, {0, 0, 256}};

// Every region decision, nibble value and level against the rule of a
// pixel's final decision, for shifts that wrap the signed 16-bit sums too,
// at every processor level.
TEST(RowDecisions, FixedDecisionOfEveryRegionDecisionCodeAndLevel) {
    struct Expected {
        uint8_t fixed;  // 0: takes the diffusion result
        bool unknown;
    };
    // The region's decision comes first: black or white stands whatever the code, and diffuse
    // leaves the pixel to diffusion. Only an undecided region looks at the code, where 1 and 6
    // raise the level, 2 and 7 lower it, and a sum equal to the threshold is white.
    const auto rule = [](uint8_t region, uint8_t code, uint8_t level, uint8_t threshold, uint16_t white,
                         uint16_t black) -> Expected {
        if (region == kDecideBlack || region == kDecideWhite) return {region, false};
        if (region == kDecideDiffuse) return {kUndecided, false};
        if (code > 11) return {kUndecided, true};
        if (code == 1 || code == 6) return {static_cast<int16_t>(level + white) < threshold ? kDecideBlack : kDecideWhite, false};
        if (code == 2 || code == 7) return {static_cast<int16_t>(level - black) < threshold ? kDecideBlack : kDecideWhite, false};
        return {kUndecided, false};
    };
    constexpr uint32_t kPixels = 4 * 16 * 256;
    std::vector<uint8_t> gray(kPixels), codes(kPixels), regions(kPixels);
    // The index packs one combination per pixel: i = 0x1234 is region decision 1, code 2 and level
    // 0x34. The 16384 pixels thus cover each combination once.
    for (uint32_t i = 0; i < kPixels; ++i) {
        regions[i] = static_cast<uint8_t>(i >> 12);
        codes[i] = static_cast<uint8_t>((i >> 8) & 15);
        gray[i] = static_cast<uint8_t>(i & 255);
    }
    vrxtest::ForEveryCpuLevel([&](CpuLevel) {
        for (const auto& t : kShiftSettings) {
            const ShiftedThreshold shifted{t.threshold, static_cast<int16_t>(t.white), static_cast<int16_t>(t.black)};
            // Whole table, and the table without its unknown codes.
            for (const bool withUnknown : {true, false}) {
                // The loop replaces region decisions with final ones in the same array, so each
                // run needs a fresh copy.
                std::vector<uint8_t> decided = regions;
                std::vector<uint8_t> known = codes;
                // Code 5 stands in for the unknown codes 12 to 15; it is known and has no shift,
                // so those pixels go to diffusion.
                if (!withUnknown)
                    for (uint8_t& c : known) c = c > 11 ? 5 : c;
                const bool unknown =
                    RunPixelLoop<FixedDecisions>(gray.data(), known.data(), kPixels, shifted, decided.data());
                EXPECT_EQ(unknown, withUnknown);
                uint32_t mismatches = 0;
                for (uint32_t i = 0; i < kPixels; ++i) {
                    const Expected e = rule(regions[i], known[i], gray[i], t.threshold, t.white, t.black);
                    // The counter rises only on a mismatch, and the first four are printed; the
                    // total is checked after the loop.
                    if (decided[i] != e.fixed && ++mismatches < 5)
                        ADD_FAILURE() << "region " << int(regions[i]) << " code " << int(known[i]) << " level "
                                      << int(gray[i]) << " threshold " << int(t.threshold) << ": " << int(decided[i])
                                      << " expected " << int(e.fixed);
                }
                EXPECT_EQ(mismatches, 0u);
            }
        }
    });
}

// Every class code, level and treatment of a region's pixels against the
// table of region decisions, at every processor level.
TEST(RowDecisions, RegionDecisionOfEveryCodeLevelAndTreatment) {
    // With threshold 128 and shifts 20 and 15, code 1 turns white from level 108 and code 2 from
    // 143, unless the treatment is diffuse. Codes without a shift are fixed only under the
    // threshold treatment, and only to black: level 127 is black, 128 goes to diffusion.
    const auto rule = [](uint8_t code, uint8_t level, uint8_t treatment, uint8_t threshold, uint16_t white,
                         uint16_t black) -> uint8_t {
        const bool raised = code == 1 || code == 6, lowered = code == 2 || code == 7;
        if (raised || lowered) {
            if (treatment == kTreatDiffuse) return kDecideDiffuse;
            const auto shifted = static_cast<int16_t>(raised ? level + white : level - black);
            return shifted >= threshold ? kDecideWhite : kDecideBlack;
        }
        if (treatment != kTreatThreshold) return kDecideDiffuse;
        return level >= threshold ? kDecideDiffuse : kDecideBlack;
    };
    constexpr uint32_t kPixels = 12 * 256;
    std::vector<uint8_t> gray(kPixels), codes(kPixels);
    for (uint32_t i = 0; i < kPixels; ++i) {
        codes[i] = static_cast<uint8_t>(i >> 8);
        gray[i] = static_cast<uint8_t>(i & 255);
    }
    vrxtest::ForEveryCpuLevel([&](CpuLevel) {
        for (const auto& t : kShiftSettings)
            for (const uint8_t treatment : {kTreatThreshold, kTreatMixed, kTreatDiffuse}) {
                const RegionRule r{t.threshold, static_cast<int16_t>(t.white), static_cast<int16_t>(t.black), treatment};
                // 0xFF is no decision, so a pixel the loop failed to write shows up as a mismatch.
                std::vector<uint8_t> decided(kPixels, 0xFF);
                // Codes run from 0 to 11 here, all of them known, so no unknown code may be
                // reported.
                EXPECT_FALSE(RunPixelLoop<RegionDecisions>(gray.data(), codes.data(), kPixels, r, decided.data()));
                uint32_t mismatches = 0;
                for (uint32_t i = 0; i < kPixels; ++i) {
                    const uint8_t expected = rule(codes[i], gray[i], treatment, t.threshold, t.white, t.black);
                    if (decided[i] != expected && ++mismatches < 5)
                        ADD_FAILURE() << "code " << int(codes[i]) << " level " << int(gray[i]) << " treatment "
                                      << int(treatment) << ": " << int(decided[i]) << " expected " << int(expected);
                }
                EXPECT_EQ(mismatches, 0u);
                // A known code followed by an unknown one: a single unknown pixel must be enough
                // to make the loop report it. This run overwrites `decided`, so it has to come
                // after the comparison.
                const uint8_t unknown[2] = {5, 12};
                EXPECT_TRUE(RunPixelLoop<RegionDecisions>(gray.data(), unknown, 2, r, decided.data()));
            }
    });
}

// Thirteen pixels take four bytes of decisions but two packed bytes. The 0x5A fill differs from
// each expected value, so it shows both that the first two bytes are written whole and that the
// third is left alone.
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
    // Only the 2s become set bits, first pixel highest: 2 1 3 2 0 2 2 1 packs to 1001 0110, which
    // is 0x96. An undecided pixel, 0, comes out black too.
    const uint8_t pattern[8] = {2, 1, 3, 2, 0, 2, 2, 1};
    for (uint32_t x = 0; x < 8; ++x) WriteTwoBit(decisions, x, pattern[x]);
    uint8_t dst = 0;
    PackWhiteRow(decisions, 8, &dst);
    EXPECT_EQ(dst, 0x96);
}

}  // namespace
