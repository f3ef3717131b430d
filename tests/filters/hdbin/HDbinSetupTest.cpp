// Set-up of the HD binarization: record decoding, range checks, settings
// file, overrides and the per-call adjustment.
#include <gtest/gtest.h>

#include <climits>

#include "HDbinRecords.h"
#include "filters/hdbin/CVRX_HDbin2.h"
#include "interface/BinOverride.h"
#include "interface/PageViewOf.h"

namespace {

using namespace hdbintest;
using vrx::CVRX_HDbin2;

// Tests for what Init takes from the records and the settings file, and for what AdjustForCall and
// overrides then make of it. The fixture writes no records itself: a test writes its files first
// and calls InitAt afterwards, as Init reads them at that moment. The override tests need no files
// and work on a filter that was never initialised, starting from its built-in settings.
class HDbinSetup : public vrxtest::FilesBesideLibraryTest {
protected:
    // May be called repeatedly on the same `bin`; each call decodes the records again for the
    // resolution given.
    vrx::Result InitAt(uint32_t resolution) {
        const uint32_t cfg[2] = {kSection, resolution};
        return bin.Init(cfg);
    }
    CVRX_HDbin2 bin;
};

TEST_F(HDbinSetup, DecodesTheMainRecordAtTheResolution) {
    MainValues v;
    // The values in each table differ from one another, so the decoded number shows which of the
    // five keys was chosen.
    v.meanRadius.values = {1, 2, 3, 4, 5};
    v.varianceRadius.keys = {100, 200, 400, 500, 700};
    v.varianceRadius.values = {6, 7, 8, 9, 10};
    // The negative entry stands under key 500 of table B and is reached by the second InitAt
    // below.
    v.minRegionSize.values = {11, 12, 13, -14, 15};
    v.noiseArea.values = {21, 22, 23, 24, 25};
    v.minChildArea = 1001;
    // The two ratios are stored in different units: edgeRatio in ten-thousandths, so -2500 is
    // -0.25, and mixedRatio in thousandths, so -40 is -0.04.
    v.edgeRatio = -2500;
    v.mixedRatio = -40;
    WriteRecords(v);
    ASSERT_EQ(InitAt(250), vrx::kOk);
    EXPECT_EQ(bin.params.meanRadius, 3) << "stepped: 250 lies between 200 and 300, the upper key wins";
    EXPECT_EQ(bin.params.varianceRadius, 8) << "table B has its own keys: 250 steps up to 400";
    EXPECT_EQ(bin.params.minRegionSize, 13) << "the rows without keys use table B's bracket";
    EXPECT_EQ(bin.params.noiseArea, 23);
    EXPECT_EQ(bin.params.minChildArea, 173) << "1001 * (250/600)^2 = 173.8, truncated";
    EXPECT_DOUBLE_EQ(bin.params.edgeRatio, -0.25);
    EXPECT_DOUBLE_EQ(bin.params.mixedRatio, -0.04);
    EXPECT_EQ(bin.defaultThreshold, 128);
    EXPECT_EQ(bin.curve.curveSpare, 7);

    // 500 is itself a key, so its own entry is taken without stepping up. The area becomes 1001 *
    // (500/600)^2 = 695.1, cut to 695; at 600 dpi the factor is 1 and the stored value comes back.
    ASSERT_EQ(InitAt(500), vrx::kOk);
    EXPECT_EQ(bin.params.minRegionSize, -14) << "sign-extended";
    EXPECT_EQ(bin.params.minChildArea, 695);
    ASSERT_EQ(InitAt(600), vrx::kOk);
    EXPECT_EQ(bin.params.minChildArea, 1001);
}

TEST_F(HDbinSetup, RefusesLevelsAndRadiiThatBreakTheStages) {
    struct Case {
        const char* what;
        MainValues values;
    };
    // Each case breaks one value and keeps the plain ones elsewhere. A bad radius goes under all
    // five keys, so the lookup cannot step past it.
    std::vector<Case> cases(5);
    cases[0] = {"defaultLevel 256", {}};
    cases[0].values.defaultLevel = 256;
    cases[1] = {"meanRadius 11", {}};
    cases[1].values.meanRadius.values = {11, 11, 11, 11, 11};
    cases[2] = {"varianceRadius -1", {}};
    cases[2].values.varianceRadius.values = {-1, -1, -1, -1, -1};
    cases[3] = {"meanRadius -1", {}};
    cases[3].values.meanRadius.values = {-1, -1, -1, -1, -1};
    cases[4] = {"varianceRadius 11", {}};
    cases[4].values.varianceRadius.values = {11, 11, 11, 11, 11};
    cases.push_back({"meanRadius 32767", {}});
    cases.back().values.meanRadius.values = {32767, 32767, 32767, 32767, 32767};
    for (const Case& c : cases) {
        WriteRecords(c.values);
        CVRX_HDbin2 fresh;
        const uint32_t cfg[2] = {kSection, 300};
        EXPECT_EQ(fresh.Init(cfg), vrx::kInvalid) << c.what;
        // The refused values stay in the handle; a page must not be run with
        // them (a radius of 32767 would size windows of gigabytes).
        std::vector<uint8_t> src(8 * 4, 100);
        std::vector<uint8_t> dst(1 * 4, 0xA5);
        // A valid descriptor for 8 by 4 pixels, with 8 source bytes and 1 destination byte per
        // row. The refusal below must therefore come from the values in the handle and not from
        // the page.
        const VRXImageDesc desc{8, 4, 8, 8, 8, 4, 1, 1};
        EXPECT_EQ(fresh.Process(src.data(), dst.data(), vrx::PageViewOf(desc)), vrx::kInvalid) << c.what;
        EXPECT_EQ(dst, std::vector<uint8_t>(4, 0xA5)) << c.what;
        EXPECT_EQ(src, std::vector<uint8_t>(8 * 4, 100)) << c.what;
    }
    MainValues edge;
    edge.defaultLevel = 255;
    edge.meanRadius.values = {0, 0, 0, 0, 0};
    edge.varianceRadius.values = {10, 10, 10, 10, 10};
    WriteRecords(edge);
    EXPECT_EQ(InitAt(300), vrx::kOk) << "255, 0 and 10 are the limits, not beyond them";
}

// Each step writes another parameter file and initialises the same filter again.
TEST_F(HDbinSetup, MissingFileSectionOrShortRecordFailsWithInvalid) {
    EXPECT_EQ(InitAt(300), vrx::kInvalid) << "no parameter file";
    vrxtest::WriteParamFile(vrxtest::ParamFileBuilder().Section(kSection + 1, 9, MainRecord({})).Build());
    EXPECT_EQ(InitAt(300), vrx::kInvalid) << "no section for the parameter set";
    RecordBuilder shortMain = MainRecord({});
    vrxtest::Bytes cut = shortMain.bytes();
    cut.resize(cut.size() - 2);
    vrxtest::WriteParamFile(vrxtest::ParamFileBuilder().Section(kSection, {{9, cut}}).Build());
    EXPECT_EQ(InitAt(300), vrx::kInvalid);
}

TEST_F(HDbinSetup, DegenerateToneCurveFailsSetUp) {
    CurveValues flat;
    // Both ends of the curve have the same height and gamma is 0, so it has no rise to work with.
    // The main record is the plain one, which leaves the curve as the reason for the failure.
    flat.curveY1 = flat.curveY2 = 100;
    flat.curveX1 = 10;
    flat.curveX2 = 200;
    flat.curveGamma = 0;
    WriteRecords({}, flat);
    EXPECT_EQ(InitAt(300), vrx::kInvalid);
}

TEST_F(HDbinSetup, SettingsFileKeys) {
    WriteRecords();
    // The text also tests the parser: blanks around the equals sign and a CR before the line end
    // are accepted, and 2abc is read as 2. The last line differs only in the case of its prefix
    // and must not replace the 120, so key names are case-sensitive.
    vrxtest::WriteBesideLibrary("TqVRX.ini",
                                std::string("TqVRX.HDBIN2.ThresholdBG = 120\r\n"
                                            "TqVRX.HDBIN2.ThresholdAdjustFG=-3\n"
                                            "TqVRX.HDBIN2.ThresholdAdjustBG=4\n"
                                            "TqVRX.HDBIN2.EdgeSensitivity=80\n"
                                            "TqVRX.HDBIN2.EdgeRegionThreRatio=2.5\n"
                                            "TqVRX.HDBIN2.NoiseReductionMode=3\n"
                                            "TqVRX.HDBIN2.NoiseReductionThre=40\n"
                                            "TqVRX.HDBIN2.BlackEdgeAdjust=7\n"
                                            "TqVRX.HDBIN2.WhiteEdgeAdjust=70000\n"
                                            "TqVRX.HDBIN2.ProcessMode=2abc\n"
                                            "tqvrx.hdbin2.ThresholdBG=1\n"));
    ASSERT_EQ(InitAt(300), vrx::kOk);
    const vrx::HDbinSettings& s = bin.settings;
    EXPECT_EQ(s.ThresholdBG, 120u);
    EXPECT_EQ(s.ThresholdAdjustFG, -3);
    EXPECT_EQ(s.ThresholdAdjustBG, 4);
    EXPECT_EQ(s.EdgeSensitivity, 80u);
    EXPECT_EQ(s.EdgeRegionThreRatio, 1.0) << "limited to 1.0";
    EXPECT_EQ(s.NoiseReductionMode, 3u);
    EXPECT_EQ(s.ProcessMode, 2u);

    // The limit is given for 600 dpi and scales with the area: 40 * (300/600)^2 = 10. Repeating
    // the call shows that it is worked out from the setting each time; scaling the previous result
    // again would give 2 on the second call.
    for (int call = 0; call < 3; ++call) {
        bin.AdjustForCall();
        EXPECT_EQ(bin.noiseArea, 10) << "40 at 300 dpi, at every call";
    }
    // AdjustForCall has put the settings in place of the record's values, which were 0.3 for the
    // ratio and 10 for both shifts.
    EXPECT_EQ(bin.params.edgeRatio, 1.0);
    EXPECT_EQ(bin.params.blackEdgeShift, 7);
    // 70000 - 65536 = 4464.
    EXPECT_EQ(bin.params.whiteEdgeShift, 70000 & 0xFFFF) << "low 16 bits";
}

TEST_F(HDbinSetup, EdgeRatioSettingSmallOrNegative) {
    WriteRecords();
    vrxtest::WriteBesideLibrary("TqVRX.ini", std::string("TqVRX.HDBIN2.EdgeRegionThreRatio=0.02\n"));
    ASSERT_EQ(InitAt(300), vrx::kOk);
    bin.AdjustForCall();
    // A small positive ratio is used as it stands, in place of the record's 0.3.
    EXPECT_EQ(bin.params.edgeRatio, 0.02);

    vrxtest::WriteBesideLibrary("TqVRX.ini", std::string("TqVRX.HDBIN2.EdgeRegionThreRatio=-0.5\n"));
    CVRX_HDbin2 other;
    const uint32_t cfg[2] = {kSection, 300};
    ASSERT_EQ(other.Init(cfg), vrx::kOk);
    other.AdjustForCall();
    // 0.3 is the plain record's 3000 in ten-thousandths.
    EXPECT_EQ(other.params.edgeRatio, 0.3) << "a negative ratio leaves the file's value";
}

// `length` is the number of valid bytes, counting the length field itself; all five 4-byte fields
// make 20. The two differences are subtracted, so a positive one lowers its setting and a negative
// one raises it.
VRXBinOverride Override(uint32_t length, int32_t down, int32_t bgDown, int32_t noise, uint32_t level) {
    return VRXBinOverride{length, down, bgDown, noise, level};
}

// The caller's record as VRXBinDo2Ex hands it to the filter; false when the
// record is refused.
bool Apply(CVRX_HDbin2& bin, const VRXBinOverride* record) {
    // The record is unpacked into a local first, and the filter is touched only after that has
    // succeeded. A refused record therefore leaves the settings as they were.
    vrx::HDbinOverride change;
    if (!vrx::UnpackBinOverride(record, change)) return false;
    bin.ApplyOverride(change);
    return true;
}

TEST(HDbinOverride, SequencesAccumulateAndAreLimited) {
    CVRX_HDbin2 bin;
    const VRXBinOverride down30 = Override(20, 30, 0, 0, 1);
    // Starts at the built-in 100 and loses 30 each time. The fourth step would reach -20 and stops
    // at 0, which matters because the setting is unsigned and would otherwise wrap to a huge
    // value.
    for (uint32_t expected : {70u, 40u, 10u, 0u, 0u}) {
        ASSERT_TRUE(Apply(bin, &down30));
        EXPECT_EQ(bin.settings.EdgeSensitivity, expected);
    }
    // 0 - (-300) = 300, limited to 255.
    const VRXBinOverride up300 = Override(20, 0, -300, 3, 1);
    ASSERT_TRUE(Apply(bin, &up300));
    EXPECT_EQ(bin.settings.ThresholdAdjustBG, 255);
    EXPECT_EQ(bin.noiseStep, 20u);
    // Works on from the 255 left by the record before: 255 - 1000 = -745, limited to -255.
    const VRXBinOverride downMany = Override(20, 0, 1000, -5, 0);
    ASSERT_TRUE(Apply(bin, &downMany));
    EXPECT_EQ(bin.settings.ThresholdAdjustBG, -255);
    EXPECT_EQ(bin.noiseStep, 0u) << "a noise level of 1 or less means none";
    EXPECT_EQ(bin.levelBackground, 0);
}

TEST(HDbinOverride, DifferencesNearTheEndsOfInt32DoNotWrap) {
    CVRX_HDbin2 bin;
    // INT32_MIN - 19 does not fit in 32 bits. Wrapped, it would be a large positive number and end
    // at the wrong limit, 255, so the difference has to be formed in a wider type before it is
    // limited.
    bin.settings.ThresholdAdjustBG = INT32_MIN;
    const VRXBinOverride down19 = Override(20, 0, 19, 0, 1);
    ASSERT_TRUE(Apply(bin, &down19));
    EXPECT_EQ(bin.settings.ThresholdAdjustBG, -255);
    bin.settings.ThresholdAdjustBG = INT32_MAX;
    // INT32_MAX - INT32_MIN is 4294967295, again too wide for int32, and must end at 255. The
    // sensitivity becomes 100 + 2147483648, which fits its unsigned type and has no upper limit
    // here.
    const VRXBinOverride upMost = Override(20, INT32_MIN, INT32_MIN, 0, 1);
    ASSERT_TRUE(Apply(bin, &upMost));
    EXPECT_EQ(bin.settings.ThresholdAdjustBG, 255);
    EXPECT_EQ(bin.settings.EdgeSensitivity, 2147483748u) << "100 - INT32_MIN, exactly";
}

TEST(HDbinOverride, LengthCutsTheRecord) {
    CVRX_HDbin2 bin;
    // Four bytes cover just the length field, so the 30, 40 and 5 are ignored and each of those
    // fields counts as 0.
    const VRXBinOverride four = Override(4, 30, 40, 5, 1);
    ASSERT_TRUE(Apply(bin, &four));
    EXPECT_EQ(bin.settings.EdgeSensitivity, 100u);
    EXPECT_EQ(bin.settings.ThresholdAdjustBG, 0);
    EXPECT_EQ(bin.noiseStep, 0u);
    EXPECT_EQ(bin.levelBackground, 0) << "the missing switch counts as 0: levelling off";

    // A cut field keeps its leading (low) bytes: 0x00010005 cut to 2 bytes is 5.
    const VRXBinOverride six = Override(6, 0x00010005, 0, 0, 1);
    ASSERT_TRUE(Apply(bin, &six));
    // 100 - 5. The uncut value, 65541, would have taken the setting down to 0.
    EXPECT_EQ(bin.settings.EdgeSensitivity, 95u);

    // 0 and 21 lie outside the accepted lengths: 20 bytes is the whole record.
    const VRXBinOverride rejected[] = {Override(0, 30, 0, 0, 1), Override(21, 30, 0, 0, 1)};
    for (const VRXBinOverride& r : rejected) {
        EXPECT_FALSE(Apply(bin, &r));
        EXPECT_EQ(bin.settings.EdgeSensitivity, 95u) << "a rejected record changes nothing";
    }
    EXPECT_FALSE(Apply(bin, nullptr));
}

TEST_F(HDbinSetup, SpeckLimitDoesNotGrowFromCallToCall) {
    MainValues v;
    v.noiseArea.values = {4, 4, 4, 4, 4};
    WriteRecords(v);
    ASSERT_EQ(InitAt(600), vrx::kOk);
    // 16 bytes end before the last field and still include the noise level; level 3 gives the step
    // of 20.
    const VRXBinOverride noisy = Override(16, 0, 0, 3, 0);
    ASSERT_TRUE(Apply(bin, &noisy));
    // At 600 dpi nothing is scaled down. If the step were added to the previous result, the second
    // call would give 44.
    for (int call = 0; call < 4; ++call) {
        bin.AdjustForCall();
        EXPECT_EQ(bin.noiseArea, 24) << "base 4 plus 20 at 600 dpi, afresh at call " << call;
    }
    EXPECT_EQ(bin.params.noiseArea, 4) << "the decoded base is kept";
}

}  // namespace
