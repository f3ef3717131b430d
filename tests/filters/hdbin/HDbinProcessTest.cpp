// The process call on whole pages: descriptor checks, output conventions,
// process modes, repeatability and exhausted memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "HDbinRecords.h"
#include "filters/hdbin/CVRX_HDbin2.h"
#include "platform/AllocationFault.h"

namespace {

using namespace hdbintest;
using vrx::CVRX_HDbin2;

class HDbinProcess : public vrxtest::FilesBesideLibraryTest {
protected:
    void SetUp() override {
        FilesBesideLibraryTest::SetUp();
        WriteRecords(values);
    }
    void Init(uint32_t resolution = 300) {
        WriteRecords(values);
        const uint32_t cfg[2] = {kSection, resolution};
        ASSERT_EQ(bin.Init(cfg), vrx::kOk);
    }
    vrx::Result Run(Page& p) {
        const VRXImageDesc d = p.Desc();
        return bin.Process(p.src.data(), p.dst.data(), d);
    }
    MainValues values;
    CVRX_HDbin2 bin;
};

TEST_F(HDbinProcess, DocumentPageSmoke) {
    Init();
    Page p(300, 200);
    DrawDocument(p, 1);
    ASSERT_EQ(Run(p), vrx::kOk);
    const uint32_t light = p.LightIn(0, 0, p.width, p.height);
    EXPECT_GT(light, p.width * p.height / 2);
    EXPECT_LT(light, p.width * p.height);
}

}  // namespace
