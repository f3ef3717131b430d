// Set-up of the ADE filter from the configuration array and record 1.
#include <gtest/gtest.h>

#include "AdeRecord.h"
#include "AdeTestPeer.h"
#include "FilesBesideLibrary.h"
#include "filters/ade/CVRX_ADE.h"

namespace {

using namespace vrx;
using vrxtest::AdeFields;
using vrxtest::AdeParamFile;
using vrxtest::WriteParamFile;

class AdeSetUp : public vrxtest::FilesBesideLibraryTest {};

// Every field distinct so that a field read out of order shows.
AdeFields DistinctFields() {
    AdeFields f;
    f.mode = 2;
    f.chromaGain = -7;
    f.varianceThreshold = 11;
    f.lineThreshold = 12;
    f.alongLineMin = -13;
    f.alongLineMax = 14;
    f.neutralCb = 15;
    f.neutralCr = 16;
    // One value per key. The second and third belong to 200 and 300 dpi, the two keys the decoding
    // test reads between.
    f.smoothingLevel = {vrxtest::kStandardKeys, {0, 10, 20, 30, 40}};
    // Factors are stored in percent and decoded to fractions: 150 becomes 1.5 and -25 becomes
    // -0.25.
    f.cbFactor = 150;
    f.crFactor = -25;
    f.darkening = 17;
    f.neighbourOffset = -18;
    f.bgCbTolerance = 19;
    f.bgCrTolerance = 20;
    f.colourBgGammaRef = 21;
    f.whiteMargin = 22;
    f.meanLimit = 23;
    f.whiteMin = 24;
    f.gammaFactor = 125;
    f.colourBgGammaFactor = 175;
    f.sharpenStrength = {vrxtest::kStandardKeys, {0, 100, 200, 300, 400}};
    f.sharpenKernel = {vrxtest::kStandardKeys, {0, 1, 2, 0, 0}};
    return f;
}

TEST_F(AdeSetUp, DecodesEveryFieldInFileOrder) {
    WriteParamFile(AdeParamFile(DistinctFields(), 5));
    CVRX_ADE ade;
    // Record number, resolution, classification switch, an entry left at 0, and byte order. 250
    // dpi lies halfway between two keys, so interpolated and stepped tables give different
    // results. A byte order of 9 does not stop set-up, whereas a classification switch of 2 does.
    const uint32_t cfg[5] = {5, 250, 1, 0, 9};
    ASSERT_EQ(ade.Init(cfg), kOk);
    const ADEParamRecord& p = AdeTestPeer::Param(ade);
    EXPECT_EQ(p.mode, 2);
    EXPECT_EQ(p.chromaGain, -7);
    EXPECT_EQ(p.varianceThreshold, 11);
    EXPECT_EQ(p.lineThreshold, 12);
    EXPECT_EQ(p.alongLineMin, -13);
    EXPECT_EQ(p.alongLineMax, 14);
    EXPECT_EQ(p.neutralCb, 15);
    EXPECT_EQ(p.neutralCr, 16);
    EXPECT_EQ(p.smoothingLevel, 15) << "interpolated between 10 at 200 dpi and 20 at 300 dpi";
    EXPECT_DOUBLE_EQ(p.cbFactor, 1.5);
    EXPECT_DOUBLE_EQ(p.crFactor, -0.25);
    EXPECT_EQ(p.darkening, 17);
    EXPECT_EQ(p.neighbourOffset, -18);
    EXPECT_EQ(p.bgCbTolerance, 19);
    EXPECT_EQ(p.bgCrTolerance, 20);
    EXPECT_EQ(p.colourBgGammaRef, 21);
    EXPECT_EQ(p.whiteMargin, 22);
    EXPECT_EQ(p.meanLimit, 23);
    EXPECT_EQ(p.whiteMin, 24);
    EXPECT_DOUBLE_EQ(p.gammaFactor, 1.25);
    EXPECT_DOUBLE_EQ(p.colourBgGammaFactor, 1.75);
    EXPECT_EQ(p.sharpenStrength, 150) << "interpolated";
    // Interpolation would give 1.5 here, which names no kernel.
    EXPECT_EQ(p.sharpenKernel, 2) << "stepped: the value at the upper bracket (300 dpi)";
    const AdeColourConstants& c = AdeTestPeer::Colour(ade);
    EXPECT_EQ(c.weightR, 306u);
    EXPECT_EQ(c.weightB, 106u);
    // Pure blue gives the largest Cb: its luminance is 106 * 255 / 1024 = 26, and 255 - 26 = 229.
    EXPECT_EQ(c.maxCb, 229u);
}

// The switch is checked in the middle of decoding, between fields 9 and 10. Fields read by then
// keep their values, the rest stay at zero, and the colour constants, which come after the record,
// are not reached.
TEST_F(AdeSetUp, ClassificationSwitchOutsideZeroAndOneStopsAfterTheSmoothingLevel) {
    WriteParamFile(AdeParamFile(DistinctFields(), 5));
    CVRX_ADE ade;
    const uint32_t cfg[5] = {5, 300, 2, 0, 0};
    EXPECT_EQ(ade.Init(cfg), kInvalid);
    const ADEParamRecord& p = AdeTestPeer::Param(ade);
    EXPECT_EQ(p.smoothingLevel, 20) << "field 9 is still read";
    EXPECT_EQ(p.cbFactor, 0.0) << "field 10 is not";
    EXPECT_EQ(p.sharpenKernel, 0);
    EXPECT_EQ(AdeTestPeer::Colour(ade).weightG, 0u) << "the colour constants are not set";
}

TEST_F(AdeSetUp, RefusesModesOutsideZeroToThreeAndGammaFactorsOfZeroOrBelow) {
    struct Case {
        int16_t mode;
        int16_t gammaFactor;
        Result expected;
    };
    // The cases sit on both sides of each limit: modes 3 and 4, 0 and -1, and factors 1 and 0. A
    // factor of 1 percent is the smallest that passes.
    for (const Case& c : {Case{0, 100, kOk}, Case{3, 1, kOk}, Case{4, 100, kInvalid}, Case{-1, 100, kInvalid},
                          Case{1, 0, kInvalid}, Case{1, -50, kInvalid}}) {
        AdeFields f;
        f.mode = c.mode;
        f.gammaFactor = c.gammaFactor;
        WriteParamFile(AdeParamFile(f));
        // A new filter for each case, so no value decoded earlier can hide a refusal.
        CVRX_ADE ade;
        const uint32_t cfg[5] = {1, 300, 0, 0, 0};
        EXPECT_EQ(ade.Init(cfg), c.expected) << "mode " << c.mode << " gamma " << c.gammaFactor;
    }
}

TEST_F(AdeSetUp, MissingOrShortRecordIsInvalid) {
    CVRX_ADE missing;
    const uint32_t cfg[5] = {1, 300, 0, 0, 0};
    // No parameter file has been written at this point. A null configuration is told apart from a
    // missing record by its own result code.
    EXPECT_EQ(missing.Init(cfg), kInvalid);
    EXPECT_EQ(missing.Init(nullptr), kInternal);

    // The record ends one field early. Set-up fails, but it does not clear what it has already
    // decoded.
    WriteParamFile(AdeParamFile(AdeFields(), 1, vrxtest::kAdeFieldCount - 1));
    CVRX_ADE shortRecord;
    EXPECT_EQ(shortRecord.Init(cfg), kInvalid);
    EXPECT_EQ(AdeTestPeer::Param(shortRecord).gammaFactor, 1.0) << "fields before the end are kept";
}

}  // namespace
