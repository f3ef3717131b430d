// Binarization on hand-set analyses and tone curves: region decisions and
// their OR, the page threshold outside the regions, diffusion, packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "AasStage.h"
#include "EveryCpuLevel.h"
#include "filters/aas/DecisionMap.h"
#include "filters/aas/ErrorDiffusion.h"
#include "filters/aas/GroupDecision.h"
#include "platform/AllocationFault.h"

namespace {

using namespace vrx;
using vrxtest::AasPages;
using vrxtest::AasStage;
using vrxtest::Box;

// With one tone level for every gray, diffusion no longer depends on the pixel's gray, so a test
// can tell a threshold decision from a diffused one by its colour.
void FillTone(CVRX_AAS& aas, uint8_t level) { std::fill(std::begin(aas.toneCurve), std::end(aas.toneCurve), level); }

// Group tables as ClassifyGroups leaves them.
void SetGroups(CVRX_AAS& aas, std::initializer_list<std::pair<uint8_t, uint8_t>> modeAndThreshold) {
    // Group labels count from 1, so the tables need one entry more than there are groups; entry 0
    // is not set here.
    aas.groupMode.Allocate(modeAndThreshold.size() + 1);
    aas.groupThreshold.Allocate(modeAndThreshold.size() + 1);
    uint32_t g = 1;
    for (const auto& [mode, threshold] : modeAndThreshold) {
        aas.groupMode[g] = mode;
        aas.groupThreshold[g] = threshold;
        ++g;
    }
}

TEST(AasBinarize, UniformPageThroughAWhiteToneLevelIsWhite) {
    AasPages pages(21, 7, 200, 2);
    AasStage s(pages);
    // The curve is the identity except at the page's own gray, so the page comes out fully white
    // only if gray 200 is looked up in it.
    for (uint32_t i = 0; i < 256; ++i) s.aas.toneCurve[i] = static_cast<uint8_t>(i);
    s.aas.toneCurve[200] = 255;
    ASSERT_EQ(s.aas.Binarize(), kOk);
    for (uint32_t y = 0; y < 7; ++y) {
        const uint8_t* row = pages.dst.data() + y * pages.dstRowBytes;
        EXPECT_EQ(row[0], 0xFF);
        EXPECT_EQ(row[1], 0xFF);
        // The 21 pixels fill two bytes and the top five bits of the third: 11111000 is 0xF8.
        EXPECT_EQ(row[2], 0xF8) << "pixels 16 .. 20, zero bits after";
        EXPECT_EQ(row[3], vrxtest::kUntouched) << "row padding";
        EXPECT_EQ(row[4], vrxtest::kUntouched);
    }
    // Level 255 printed as white leaves no difference to pass on, so every stored error has to
    // stay zero.
    for (size_t i = 0; i < s.aas.errorRows.size(); ++i) EXPECT_EQ(s.aas.errorRows[i], 0);
}

TEST(AasBinarize, HighVariancePixelsOutsideRegionsMeetThePageThresholdWithTheirShift) {
    // Diffusion would give black everywhere (tone level 0).
    AasPages pages(4, 1, 0);
    AasStage s(pages);
    FillTone(s.aas, 0);
    s.aas.pageThreshold = 100;
    // Each pair straddles its limit by one gray level. Codes 1 and 6 move the threshold of 100
    // down to 90, so 90 is white and 89 black; codes 2 and 7 move it up to 110, so 110 is white
    // and 109 black.
    const struct {
        uint8_t code, gray;
        bool white;
    } pixels[] = {{1, 90, true}, {6, 89, false}, {2, 110, true}, {7, 109, false}};
    for (uint32_t x = 0; x < 4; ++x) {
        s.aas.SetClassAt(x, 0, pixels[x].code);
        pages.Gray(x, 0) = pixels[x].gray;
    }
    ASSERT_EQ(s.aas.Binarize(), kOk);
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pages.White(x, 0), pixels[x].white) << x;
}

TEST(AasBinarize, RegionTreatmentsAndTheirOr) {
    // Tone level 255: diffusion gives white, so a pixel is black only by a
    // region's decision.  Every pixel has gray 100.
    struct Case {
        const char* what;
        uint8_t code;
        uint8_t mode;
        uint8_t threshold;
        bool white;
    };
    // A region blackens a pixel whose shifted gray is below the group's threshold. Gray 100 is
    // below 101 but not below 100; code 1 raises it to 110, which is not below 110; code 7 lowers
    // it to 90, which is below 91. In the flat Mixed case the threshold of 255 would give black if
    // it were consulted, so white shows that it was not.
    const Case cases[] = {
        {"Threshold, flat, below", 5, kTreatThreshold, 101, false},
        {"Threshold, flat, at: diffusion", 5, kTreatThreshold, 100, true},
        {"Threshold, light high, raised by 10", 1, kTreatThreshold, 110, true},
        {"Threshold, dark high, lowered by 10", 7, kTreatThreshold, 91, false},
        {"Mixed, flat: diffusion", 5, kTreatMixed, 255, true},
        {"Mixed, dark high", 2, kTreatMixed, 200, false},
        {"Diffuse, dark high: diffusion", 2, kTreatDiffuse, 200, true},
        {"Cleared code, Threshold", 0, kTreatThreshold, 200, false},
    };
    for (const Case& c : cases) {
        AasPages pages(8, 4, 100);
        AasStage s(pages, vrxtest::ValidAasRecord(), c.code);
        FillTone(s.aas, 255);
        // The box corners are inclusive, so this one covers the whole 8 x 4 page, and its last
        // argument is the label that picks entry 1 of the group tables.
        s.Keep({Box(0, 0, 7, 3, 1)});
        SetGroups(s.aas, {{c.mode, c.threshold}});
        ASSERT_EQ(s.aas.Binarize(), kOk) << c.what;
        EXPECT_EQ(pages.White(3, 2), c.white) << c.what;
    }

    // A Threshold box that makes the pixels black overlapping a Diffuse box.
    AasPages pages(12, 4, 100);
    AasStage s(pages);
    FillTone(s.aas, 255);
    // The boxes share columns 5 to 7, so the pixels checked below at x = 4, 6 and 9 lie in the
    // first box only, in both, and in the second only.
    s.Keep({Box(0, 0, 7, 3, 1), Box(5, 0, 11, 3, 2)});
    SetGroups(s.aas, {{kTreatThreshold, 200}, {kTreatDiffuse, 0}});
    ASSERT_EQ(s.aas.Binarize(), kOk);
    EXPECT_FALSE(pages.White(4, 1)) << "Threshold alone: black";
    EXPECT_TRUE(pages.White(6, 1)) << "black OR diffuse: diffusion";
    EXPECT_TRUE(pages.White(9, 1)) << "Diffuse alone";
}

TEST(AasBinarize, GroupsSwitchedOffLeaveRegionsToTheRestOfThePage) {
    AasPages pages(8, 4, 100);
    AasStage s(pages);
    FillTone(s.aas, 255);
    s.Keep({Box(0, 0, 7, 3, 1)});
    // The kept box still carries label 1 while no table has been allocated, so its group must not
    // be looked up; the white pixel then comes from diffusion at level 255.
    s.aas.nextGroupLabel = 0;  // as the dark-background branch leaves it; no group tables
    ASSERT_EQ(s.aas.Binarize(), kOk);
    EXPECT_TRUE(pages.White(3, 2));
}

// A page taller than the bands the diffusion works in, and not a whole
// number of them: every pixel is diffused by the rule at every processor
// level, and every failure, of an allocation or of an unknown code in a
// band or on the last row, leaves the destination untouched.
TEST(AasBinarize, TallPageIsDiffusedByTheRuleAtEveryLevel) {
    // A width of 37 also leaves five pixels in the last byte of each row, so the end of a row is
    // tested along with the end of the page.
    constexpr uint32_t kWidth = 37, kHeight = 53;
    std::mt19937 rng(5);
    AasPages pages(kWidth, kHeight, 0, 3);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) pages.Gray(x, y) = static_cast<uint8_t>(rng());
    uint8_t tone[256];
    for (uint8_t& t : tone) t = static_cast<uint8_t>(rng());
    // The reference diffuses one pixel at a time, left to right and top to bottom, over its own
    // zeroed error rows. It is computed once, outside the loop over processor levels, so that
    // every level is held to the same result.
    std::vector<int8_t> errors(3 * DiffusionRows::RowLength(kWidth), 0);
    DiffusionRows rule(errors.data(), kWidth);
    std::vector<uint8_t> expected;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) expected.push_back(rule.Step(x, tone[pages.Gray(x, y)]));
        // The rule carries errors from row to row, so it has to be moved on after each full row,
        // before the next row's first pixel.
        rule.NextRow();
    }
    vrxtest::ForEveryCpuLevel([&](CpuLevel) {
        pages.ResetDestination();
        AasStage s(pages);
        std::copy(std::begin(tone), std::end(tone), std::begin(s.aas.toneCurve));
        ASSERT_EQ(s.aas.Binarize(), kOk);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                ASSERT_EQ(pages.White(x, y), expected[y * kWidth + x] == kDecideWhite) << x << ", " << y;
        // Fails the first allocation, then the second, and so on, until Binarize succeeds because
        // it makes fewer allocations than the number armed. The test therefore needs no count of
        // them.
        for (uint32_t failing = 1;; ++failing) {
            pages.ResetDestination();
            AasStage f(pages);
            platform::FailNthAllocation(failing);
            const Result r = f.aas.Binarize();
            // Disarmed before the result is looked at: on the successful last round the fault has
            // not struck yet and would otherwise hit a later stage.
            platform::FailNthAllocation(0);
            if (r == kOk) break;
            EXPECT_EQ(r, kOutOfMemory) << "allocation " << failing;
            EXPECT_TRUE(pages.Untouched()) << "allocation " << failing;
        }
        // The unknown code sits in the last column of a middle row and of the last row, so many
        // valid pixels come before it, and still none of them may show in the destination.
        for (const uint32_t y : {20u, kHeight - 1}) {
            pages.ResetDestination();
            AasStage unknown(pages);
            unknown.aas.SetClassAt(kWidth - 1, y, 13);
            EXPECT_EQ(unknown.aas.Binarize(), kInternal) << "row " << y;
            EXPECT_TRUE(pages.Untouched());
        }
    });
}

TEST(AasBinarize, FailuresLeaveTheDestinationUntouched) {
    // All cases share one destination without resetting it, which works only as long as each
    // failure writes nothing.
    AasPages pages(8, 4, 100);
    for (const uint32_t failing : {1u, 2u}) {
        AasStage s(pages);
        // Armed after the stage is built, so that the count starts with the allocations of
        // Binarize and not with those of the set-up.
        platform::FailNthAllocation(failing);
        EXPECT_EQ(s.aas.Binarize(), kOutOfMemory);
        platform::FailNthAllocation(0);
        EXPECT_TRUE(pages.Untouched());
    }
    AasStage unknown(pages);
    unknown.aas.SetClassAt(7, 3, 13);
    EXPECT_EQ(unknown.aas.Binarize(), kInternal) << "the last pixel of the page";
    EXPECT_TRUE(pages.Untouched());

    // All class codes are left as the stage sets them, so the error has to come from the group's
    // mode, 3, which is reported as kInternal like an unknown code.
    AasStage badMode(pages);
    badMode.Keep({Box(0, 0, 1, 1, 1)});
    SetGroups(badMode.aas, {{3, 0}});
    EXPECT_EQ(badMode.aas.Binarize(), kInternal);
    EXPECT_TRUE(pages.Untouched());
}

}  // namespace
