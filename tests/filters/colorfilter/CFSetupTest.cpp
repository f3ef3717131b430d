// Set-up of the colour filter: which record is decoded, how its words are
// read, and what is copied even when the decode fails.
#include <gtest/gtest.h>

#include "CFRecordFile.h"
#include "FilesBesideLibrary.h"
#include "filters/colorfilter/CVRX_CF.h"

namespace {

using namespace vrx;
using cftest::Record3Words;
using cftest::Record4Words;
using cftest::Settings;

// Each test writes a parameter file, runs Init on a fresh CVRX_CF and reads its members back. The
// cases cover record 3, record 4 and decodes that fail, and the last one also passes null
// arguments. Expected values differ from zero where a word must arrive, so a value that was never
// copied or landed in the wrong member shows up.
class CFSetup : public vrxtest::FilesBesideLibraryTest {
protected:
    // The first word matches the section number 4 given to ParamFile. Words 1, 3 and 4 come back
    // as resolution, weightSelect and byteOrder; no test here checks the 99.
    uint32_t cfg[5] = {4, 300, 99, 7, 1};
};

TEST_F(CFSetup, RecordThreeWordsInFileOrder) {
    Record3Words r3;
    // The range starts above its end, so the end is raised by a full turn: 30 + 360 = 390. Weights
    // are stored in hundredths, so 150 becomes 1.5 and -20 becomes -0.2.
    r3.presets[0] = {300, 30, 150, -20, 5};
    r3.presets[9] = {-10, 20, 1, 2, 3};
    r3.minChroma = 12, r3.minLuma = 34, r3.speckLimit = 2, r3.colorRatio = 7, r3.fixedCut = 300;
    // kneeGamma is in tenths (25 gives 2.5), as are both weight triples, while colorRatio above is
    // in hundredths (7 gives 0.07). The plain integers pass through unscaled.
    r3.kneeGamma = 25, r3.kneeA = 3, r3.kneeB = 4, r3.kneeC = 5, r3.kneeSpare = 6;
    r3.weights0 = {3, 6, 1};
    r3.weights1 = {-2, 11, 1};
    // Two bytes per word; this catches a builder that drops or adds a word before the decoder is
    // blamed for it.
    ASSERT_EQ(cftest::Record3(r3).size(), 2 * cftest::kRecord3Words);
    vrxtest::WriteParamFile(cftest::ParamFile(4, r3, Record4Words()));
    CVRX_CF cf;
    const auto settings = Settings().Block();
    const auto tables = cftest::IdentityTables();
    ASSERT_EQ(cf.Init(cfg, settings.data(), tables.data()), kOk);
    const CFRecord3& r = cf.record3;
    EXPECT_EQ(r.presets[0].hueFrom, 300);
    EXPECT_EQ(r.presets[0].hueTo, 390) << "a preset wrapping through 0";
    EXPECT_EQ(r.presets[0].weightR, 1.5);
    EXPECT_EQ(r.presets[0].weightG, -0.2);
    EXPECT_EQ(r.presets[0].weightB, 0.05);
    EXPECT_EQ(r.presets[9].hueFrom, -10);
    EXPECT_EQ(r.presets[9].hueTo, 20);
    // Preset 1 is not set above, so 72 comes from the defaults of Record3Words.
    EXPECT_EQ(r.presets[1].hueTo, 72);
    EXPECT_EQ(r.minChroma, 12);
    EXPECT_EQ(r.minLuma, 34);
    EXPECT_EQ(r.speckLimit, 2);
    EXPECT_EQ(r.colorRatio, 0.07);
    EXPECT_EQ(r.fixedCut, 300);
    EXPECT_EQ(r.kneeGamma, 2.5);
    EXPECT_EQ(r.kneeA, 3);
    EXPECT_EQ(r.kneeB, 4);
    EXPECT_EQ(r.kneeC, 5);
    EXPECT_EQ(r.kneeSpare, 6);
    EXPECT_EQ(r.weights1[0], -0.2);
    EXPECT_EQ(r.weights1[1], 1.1);
    EXPECT_EQ(cf.record4.presets[1].hueTo, 0) << "record 4 untouched";
    EXPECT_EQ(cf.resolution, 300u);
    EXPECT_EQ(cf.weightSelect, 7u);
    EXPECT_EQ(cf.byteOrder, 1u);
}

TEST_F(CFSetup, NonZeroRecordSelectReadsRecordFour) {
    Record4Words r4;
    r4.presets[3] = {100, 50, 10, 20, 30};
    r4.minChroma = 1, r4.minLuma = 2, r4.speckLimit = 3, r4.knee = 40, r4.floor = 50;
    r4.gamma1 = 15, r4.gamma2 = -5;
    r4.weights0 = {1, 2, 3};
    r4.weights1 = {4, 5, 6};
    ASSERT_EQ(cftest::Record4(r4).size(), 2 * cftest::kRecord4Words);
    // The file holds both records, so only recordSelect decides which one is decoded.
    vrxtest::WriteParamFile(cftest::ParamFile(4, Record3Words(), r4));
    CVRX_CF cf;
    Settings s;
    s.recordSelect = 7;
    const auto settings = s.Block();
    const auto tables = cftest::IdentityTables();
    ASSERT_EQ(cf.Init(cfg, settings.data(), tables.data()), kOk);
    const CFRecord4& r = cf.record4;
    EXPECT_EQ(r.presets[3].hueTo, 410);
    EXPECT_EQ(r.presets[3].weightB, 0.3);
    EXPECT_EQ(r.minChroma, 1);
    EXPECT_EQ(r.minLuma, 2);
    EXPECT_EQ(r.speckLimit, 3);
    EXPECT_EQ(r.knee, 40);
    EXPECT_EQ(r.floor, 50);
    EXPECT_EQ(r.gamma1, 1.5);
    EXPECT_EQ(r.gamma2, -0.5);
    EXPECT_EQ(r.weights0[2], 0.3);
    EXPECT_EQ(r.weights1[2], 0.6);
    // The default record 3 in the file has 72 here, so 0 shows that it was not decoded.
    EXPECT_EQ(cf.record3.presets[1].hueTo, 0) << "record 3 stays zero";
    EXPECT_EQ(cf.record3.kneeGamma, 0.0);
}

TEST_F(CFSetup, FailedDecodesStillCopyBlocksAndConfiguration) {
    Settings s;
    s.recordSelect = 0;
    s.mode = 3;
    s.from = {-10, 20, 30, 40, 50};
    s.strength = {1, 2, 3, 4, -5};
    const auto settings = s.Block();
    // The 9 turns up in unusedLow, apart from the tone table, which stays an identity.
    const auto tables = cftest::IdentityTables(9);

    struct Case {
        const char* what;
        vrxtest::Bytes file;
        Result expected;
    };
    vrxtest::Bytes shortRecord = cftest::Record3(Record3Words());
    // One byte less than the full record is enough to make the decode fail.
    shortRecord.pop_back();
    const Case cases[] = {
        {"no file", {}, kInvalid},
        {"no section", cftest::ParamFile(5, Record3Words(), Record4Words()), kInvalid},
        {"short record", vrxtest::ParamFileBuilder().Section(4, {{cftest::kRecord3Index, shortRecord}}).Build(),
         kInvalid},
    };
    // A fresh object per case keeps values copied by an earlier Init from hiding a missing copy.
    for (const Case& c : cases) {
        // Empty bytes stand for an absent file, not for a file of length zero.
        if (c.file.empty()) vrxtest::RemoveBesideLibrary("TqVRX.prm");
        else vrxtest::WriteParamFile(c.file);
        CVRX_CF cf;
        EXPECT_EQ(cf.Init(cfg, settings.data(), tables.data()), c.expected) << c.what;
        EXPECT_EQ(cf.settings.mode, 3u) << c.what;
        EXPECT_EQ(cf.settings.rangeFrom[0], -10) << c.what;
        EXPECT_EQ(cf.settings.rangeStrength[4], -5) << c.what;
        EXPECT_EQ(cf.tables.tone[200], 200) << c.what;
        EXPECT_EQ(cf.tables.unusedLow[0], 9) << c.what;
        EXPECT_EQ(cf.weightSelect, 7u) << c.what;
        EXPECT_EQ(cf.byteOrder, 1u) << c.what;
        EXPECT_EQ(cf.resolution, 300u) << c.what;
    }
    // A null argument gives kInternal, unlike the kInvalid of a failed decode; each call nulls one
    // argument and keeps the other two valid.
    CVRX_CF cf;
    EXPECT_EQ(cf.Init(nullptr, settings.data(), tables.data()), kInternal);
    EXPECT_EQ(cf.Init(cfg, nullptr, tables.data()), kInternal);
    EXPECT_EQ(cf.Init(cfg, settings.data(), nullptr), kInternal);
}

}  // namespace
