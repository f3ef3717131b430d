// The HD binarization's failure walk through the interface: the 1st, 2nd,
// ... allocation of a page call fails, work buffers and heap blocks alike,
// until the call succeeds.
// Every failed call returns 256 with the destination as the caller gave it,
// and the handle then gives the same page as a handle that never failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailureWalk.h"
#include "HDbinRecords.h"
#include "TqVRX.h"

namespace {

using namespace hdbintest;

constexpr uint8_t kUntouched = 0xA5;

class HDbinFailureWalk : public vrxtest::FilesBesideLibraryTest {
protected:
    // A handle of process mode `mode` with speck removal of both colours.
    VRXHandle Create(uint32_t mode) {
        vrxtest::WriteBesideLibrary("TqVRX.ini", "TqVRX.HDBIN2.ProcessMode=" + std::to_string(mode) +
                                                     "\nTqVRX.HDBIN2.NoiseReductionMode=3\n");
        WriteRecords();
        const uint32_t cfg[2] = {kSection, 300};
        VRXHandle handle = nullptr;
        EXPECT_EQ(VRXBinNew2(cfg, nullptr, &handle), VRX_OK);
        return handle;
    }
    static Page Document() {
        Page p(90, 70, 255, 3, 2);
        DrawDocument(p, 6);
        return p;
    }
};

TEST_F(HDbinFailureWalk, EveryFailedAllocationGives256AndLeavesTheDestination) {
    for (uint32_t mode = 0; mode < 4; ++mode) {
        VRXHandle unfailed = Create(mode);
        Page expected = Document();
        const VRXImageDesc desc = expected.Desc();
        ASSERT_EQ(VRXBinDo2(expected.src.data(), expected.dst.data(), &desc, unfailed), VRX_OK);
        EXPECT_EQ(VRXBinDelete2(unfailed), VRX_OK);

        VRXHandle handle = nullptr;
        Page p = Document();
        vrxtest::FailureWalk walk;
        walk.what = "mode " + std::to_string(mode);
        walk.create = [&] { handle = Create(mode); };
        walk.process = [&] {
            p = Document();
            return static_cast<int64_t>(VRXBinDo2(p.src.data(), p.dst.data(), &desc, handle));
        };
        walk.untouched = [&] { return p.dst == std::vector<uint8_t>(p.dst.size(), kUntouched); };
        walk.correct = [&] { return p.dst == expected.dst; };
        walk.destroy = [&] { EXPECT_EQ(VRXBinDelete2(handle), VRX_OK); };
        walk.outOfMemory = VRX_ERR_MEMORY;
        walk.success = VRX_OK;
        EXPECT_GT(vrxtest::RunFailureWalk(walk), 10u) << walk.what << ": the walk reached the stages";
    }
}

}  // namespace
