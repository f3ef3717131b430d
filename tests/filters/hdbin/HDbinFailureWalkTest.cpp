// The HD binarization's failure walk: the 1st, 2nd, ... allocation of a page
// call fails, work buffers and heap blocks alike, until the call succeeds.
// Every failed call returns 256 with the destination as the caller gave it,
// and the handle then gives the same page as a handle that never failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "HDbinRecords.h"
#include "TqVRX.h"
#include "platform/AllocationFault.h"

namespace {

// Heap allocations are counted here: the nth operator new from the moment
// the countdown is armed throws as exhausted memory would.
uint32_t g_heapCountdown = 0;
bool g_heapFailed = false;  // the armed allocation was refused

void* CountedAllocation(size_t bytes) {
    if (g_heapCountdown != 0 && --g_heapCountdown == 0) {
        g_heapFailed = true;
        throw std::bad_alloc();
    }
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(size_t bytes) { return CountedAllocation(bytes); }
void* operator new[](size_t bytes) { return CountedAllocation(bytes); }
// A caller of the nothrow forms handles a null result itself (std::stable_sort
// then sorts without its buffer), so those are not walked.
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace hdbintest;

constexpr uint8_t kUntouched = 0xA5;

enum class Failing { kWorkBuffer, kHeap };

void Arm(Failing what, uint32_t nth) {
    g_heapFailed = false;
    if (what == Failing::kWorkBuffer)
        vrx::platform::FailNthAllocation(nth);
    else
        g_heapCountdown = nth;
}

void Disarm() {
    vrx::platform::FailNthAllocation(0);
    g_heapCountdown = 0;
}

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

        for (const Failing what : {Failing::kWorkBuffer, Failing::kHeap}) {
            const char* kind = what == Failing::kWorkBuffer ? "work buffer " : "heap block ";
            VRXHandle handle = Create(mode);
            uint32_t result = VRX_ERR_MEMORY;
            uint32_t nth = 1;
            for (; result == VRX_ERR_MEMORY; ++nth) {
                Page p = Document();
                Arm(what, nth);
                result = VRXBinDo2(p.src.data(), p.dst.data(), &desc, handle);
                Disarm();
                if (result != VRX_ERR_MEMORY) {
                    EXPECT_FALSE(g_heapFailed) << "mode " << mode << ": a refused " << kind << nth << " reported as success";
                    EXPECT_EQ(p.dst, expected.dst) << "mode " << mode;
                    break;
                }
                ASSERT_EQ(p.dst, std::vector<uint8_t>(p.dst.size(), kUntouched)) << "mode " << mode << ", " << kind << nth;
                Page again = Document();
                ASSERT_EQ(VRXBinDo2(again.src.data(), again.dst.data(), &desc, handle), VRX_OK);
                ASSERT_EQ(again.dst, expected.dst) << "the handle after failing " << kind << nth << ", mode " << mode;
            }
            EXPECT_EQ(result, VRX_OK) << "mode " << mode << ", " << kind << nth;
            EXPECT_GT(nth, what == Failing::kWorkBuffer ? 3u : 10u) << "mode " << mode << ": the walk reached the stages";
            EXPECT_EQ(VRXBinDelete2(handle), VRX_OK);
        }
    }
}

}  // namespace
