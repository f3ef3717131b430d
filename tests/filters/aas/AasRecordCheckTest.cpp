// Consistency checks of the AAS record: each check on its own, with the
// boundary cases that must still pass.
#include <gtest/gtest.h>

#include "AasRecord.h"
#include "filters/aas/AasRecordCheck.h"

namespace {

using namespace vrx;

// Alters an accepted record in one respect per case and compares the verdict of AasRecordAccepted
// with the expected one. The refused cases go just past a limit or put one neighbouring pair out
// of order, while the accepted ones sit exactly on the limit or make neighbours equal.
TEST(AasRecordCheck, EachCheckRejectsOnItsOwn) {
    // The unchanged record has to pass, otherwise a refusal below could come from some other
    // field.
    ASSERT_TRUE(AasRecordAccepted(vrxtest::ValidAasRecord()));
    struct Case {
        const char* what;
        void (*change)(AASParamRecord&);
        bool accepted;
    };
    // Shares are decoded fractions, so 0.001 is one stored unit: 0.501 against 0.5 breaks only the
    // pair 3 and 4. In the signed cases 0x80000000 reads as -2147483648 and 0x8000 as -32768, both
    // below 10; compared unsigned they would be large and pass.
    const Case cases[] = {
        {"high variance below low", [](AASParamRecord& r) { r.highVariance = r.lowVariance - 1; }, false},
        {"high variance equal to low", [](AASParamRecord& r) { r.highVariance = r.lowVariance; }, true},
        {"variances compared signed",
         [](AASParamRecord& r) { r.lowVariance = 10, r.highVariance = 0x80000000u; }, false},
        {"light limit 200, dark limit 201", [](AASParamRecord& r) { r.lightLimit = 200, r.darkLimit = 201; }, false},
        {"limits compared signed", [](AASParamRecord& r) { r.darkLimit = 10, r.lightLimit = 0x8000; }, false},
        {"light ratios inverted", [](AASParamRecord& r) { r.lightRatioHigh = r.lightRatioLow - 0.01; }, false},
        {"high share 3 above 4", [](AASParamRecord& r) { r.highShare3 = r.highShare4 + 0.001; }, false},
        {"high share 1 above 2", [](AASParamRecord& r) { r.highShare1 = r.highShare2 + 0.001; }, false},
        {"medium shares equal", [](AASParamRecord& r) { r.mediumShare1 = r.mediumShare2 = r.mediumShare3 = 0.2; }, true},
        {"medium share 2 above 3", [](AASParamRecord& r) { r.mediumShare2 = r.mediumShare3 + 0.001; }, false},
        {"flat shares equal", [](AASParamRecord& r) { r.flatShare1 = r.flatShare2 = r.flatShare3 = 0.4; }, true},
        {"flat share 1 above 2", [](AASParamRecord& r) { r.flatShare1 = r.flatShare2 + 0.001; }, false},
        {"dark mean 2 below 1", [](AASParamRecord& r) { r.darkMean2 = static_cast<int16_t>(r.darkMean1 - 1); }, false},
        {"light mean 2 equal to 3", [](AASParamRecord& r) { r.lightMean2 = r.lightMean3; }, true},
        {"light mean 1 above 2", [](AASParamRecord& r) { r.lightMean1 = static_cast<int16_t>(r.lightMean2 + 1); }, false},
        {"core percent 0", [](AASParamRecord& r) { r.corePercent = 0; }, true},
        {"core percent 100", [](AASParamRecord& r) { r.corePercent = 100; }, true},
        {"core percent 101", [](AASParamRecord& r) { r.corePercent = 101; }, false},
        {"core percent -1", [](AASParamRecord& r) { r.corePercent = -1; }, false},
    };
    for (const Case& c : cases) {
        // Every case starts from a new record, so changes do not add up.
        AASParamRecord r = vrxtest::ValidAasRecord();
        c.change(r);
        EXPECT_EQ(AasRecordAccepted(r), c.accepted) << c.what;
    }
}

}  // namespace
