// Set-up of the AAS filter from the configuration array and record 8.
#include <gtest/gtest.h>

#include "AasRecord.h"
#include "FilesBesideLibrary.h"
#include "filters/aas/CVRX_AAS.h"

namespace {

using namespace vrx;
using vrxtest::AasParamFile;
using vrxtest::AasRawRecord;
using vrxtest::kStandardKeys;
using vrxtest::WriteParamFile;

// Writes a parameter file, calls Init with a section number and a resolution, and checks what
// reached the filter. Init decodes the record at that resolution into aasParams, then checks its
// consistency, and only an accepted record is copied to baseParams. The file therefore has to be
// written before Init, and a refusal can leave aasParams filled while baseParams stays as it was.
class AasSetUp : public vrxtest::FilesBesideLibraryTest {};

TEST_F(AasSetUp, DecodesTheAasFieldsAfterTheCommonBlock) {
    // The values differ from the standard record and mostly from each other, so a field read from
    // the wrong place shows. They must also keep their order, or Init would refuse the record.
    AASParamRaw raw = AasRawRecord();
    raw.corePercent = 70;
    AASParamRaw& a = raw;
    a.backgroundOffset = 17;
    // At 250 dpi the result lies halfway between the second and third entries: 200 and 300 give
    // 250, and 20 and 30 give 25. Shares are then divided by 1000, so highShare1 becomes 0.025 and
    // flatShare3, from 700 and 800, becomes 0.75.
    a.minGroupPixels = {kStandardKeys, {100, 200, 300, 400, 600}};
    a.highGroupPercent = {kStandardKeys, {10, 20, 30, 40, 60}};
    // Negative stored values show that the sign survives decoding: -1500 thousandths become -1.5.
    a.peakRatio = -1500;
    a.peakWeight = 33;
    a.highShare1 = {kStandardKeys, {10, 20, 30, 40, 50}};
    a.highShare2 = vrxtest::Flat16(151);
    a.highShare3 = vrxtest::Flat16(301);
    a.highShare4 = vrxtest::Flat16(501);
    a.mediumShare1 = vrxtest::Flat16(101);
    a.mediumShare2 = vrxtest::Flat16(201);
    a.mediumShare3 = vrxtest::Flat16(401);
    a.flatShare1 = vrxtest::Flat16(301);
    a.flatShare2 = vrxtest::Flat16(501);
    a.flatShare3 = {kStandardKeys, {600, 700, 800, 900, 1000}};
    a.lightMean1 = 151;
    a.lightMean2 = 181;
    a.lightMean3 = 211;
    a.darkMean1 = 61;
    a.darkMean2 = 91;
    a.darkMean3 = 121;
    a.thresholdScore = -9;
    a.mixedScore = -10;
    WriteParamFile(AasParamFile(raw, 4));

    CVRX_AAS aas;
    // The first entry picks the section, matching the 4 the file was written with; the second is
    // the resolution.
    const uint32_t cfg[2] = {4, 250};
    ASSERT_EQ(aas.Init(cfg), kOk);
    const AASParamRecord& p = aas.aasParams;
    EXPECT_EQ(aas.resolution, 250u);
    EXPECT_EQ(p.corePercent, 70);
    EXPECT_EQ(aas.baseParams.corePercent, 70) << "the base gets its copy";
    EXPECT_EQ(aas.baseParams.regionSkip, 3);
    EXPECT_EQ(p.backgroundOffset, 17);
    EXPECT_EQ(p.minGroupPixels, 250u) << "interpolated between 200 and 300";
    EXPECT_EQ(p.highGroupPercent, 25);
    EXPECT_DOUBLE_EQ(p.peakRatio, -1.5);
    EXPECT_EQ(p.peakWeight, 33);
    EXPECT_DOUBLE_EQ(p.highShare1, 0.025);
    EXPECT_DOUBLE_EQ(p.highShare2, 0.151);
    EXPECT_DOUBLE_EQ(p.mediumShare3, 0.401);
    EXPECT_DOUBLE_EQ(p.flatShare3, 0.75);
    EXPECT_EQ(p.lightMean1, 151);
    EXPECT_EQ(p.lightMean3, 211);
    EXPECT_EQ(p.darkMean1, 61);
    EXPECT_EQ(p.darkMean3, 121);
    EXPECT_EQ(p.thresholdScore, -9);
    EXPECT_EQ(p.mixedScore, -10);
}

TEST_F(AasSetUp, RefusedRecordsFailWithoutGivingTheBaseItsBlock) {
    struct Case {
        const char* what;
        void (*change)(AASParamRaw&);
    };
    // Each change breaks one rule by a single unit: dark limit 201 against light limit 200, 101
    // percent, and dark mean 59 after 60.
    const Case cases[] = {
        {"light limit below dark limit", [](AASParamRaw& r) { r.darkLimit = 201; }},
        {"core percent above 100", [](AASParamRaw& r) { r.corePercent = 101; }},
        {"dark means out of order", [](AASParamRaw& r) { r.darkMean2 = 59; }},
    };
    for (const Case& c : cases) {
        AASParamRaw raw = AasRawRecord();
        c.change(raw);
        WriteParamFile(AasParamFile(raw));
        CVRX_AAS aas;
        const uint32_t cfg[2] = {1, 300};
        EXPECT_EQ(aas.Init(cfg), kInvalid) << c.what;
        EXPECT_EQ(aas.aasParams.mixedScore, 3) << c.what << ": the record was decoded";
        // The standard record holds 3 here, so 0 shows that nothing was copied to the base.
        EXPECT_EQ(aas.baseParams.regionSkip, 0) << c.what;
    }
}

TEST_F(AasSetUp, UnreadableRecordsFail) {
    CVRX_AAS aas;
    const uint32_t cfg[2] = {1, 300};
    // Has to run before the first WriteParamFile of this test, while there is still no file to
    // find.
    EXPECT_EQ(aas.Init(cfg), kInvalid) << "no parameter file";
    EXPECT_EQ(aas.Init(nullptr), kInternal);

    vrxtest::Bytes bytes = vrxtest::AasRecordBytes(AasRawRecord());
    bytes.resize(bytes.size() - 1);  // ends inside the last field
    WriteParamFile(vrxtest::ParamFileBuilder().Section(1, {{8, bytes}}).Build());
    CVRX_AAS cut;
    EXPECT_EQ(cut.Init(cfg), kInvalid);
    // Decoding writes each field as it goes, so a failing Init does not roll back aasParams;
    // callers must go by the result code.
    EXPECT_EQ(cut.aasParams.thresholdScore, 8) << "fields before the failure keep their values";

    // The record itself is whole but stored under section 2, while cfg still asks for section 1.
    WriteParamFile(AasParamFile(AasRawRecord(), 2));
    CVRX_AAS other;
    EXPECT_EQ(other.Init(cfg), kInvalid) << "no section 1";
}

}  // namespace
