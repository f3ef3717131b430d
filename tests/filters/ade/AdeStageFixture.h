// Fixture of the internal ADE stage tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "AdePage.h"
#include "AdeTestPeer.h"
#include "filters/ade/CVRX_ADE.h"

namespace vrxtest {

// Stage tests on small pages: mode 0 and the detail limits the pages are
// built around (variance and line thresholds 100, wide along-line bounds,
// neutral bounds 20).
class AdeStageTest : public testing::Test {
protected:
    vrx::CVRX_ADE ade;

    void SetUp() override {
        using vrx::AdeTestPeer;
        ASSERT_EQ(AdeTestPeer::SetMode(ade, 0), vrx::kOk);
        vrx::ADEParamRecord& p = AdeTestPeer::Param(ade);
        p.varianceThreshold = 100;
        p.lineThreshold = 100;
        p.alongLineMin = -1000;
        p.alongLineMax = 1000;
        p.neutralCb = 20;
        p.neutralCr = 20;
    }
    // Stores `src` as the page and makes its planes.
    vrx::Result MakePlanes(TestPage& src) {
        dst_ = TestPage(src.width, src.height, src.bits);
        return vrx::AdeTestPeer::Planes(ade, src.bytes.data(), dst_.bytes.data(), DescOf(src, dst_));
    }

private:
    TestPage dst_{1, 1, 8};
};

}  // namespace vrxtest
