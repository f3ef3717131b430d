// Platform layer: path beside the module, work buffers, the fault hook.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/AllocationFault.h"
#include "platform/CountedHeap.h"
#include "platform/Platform.h"
#include "platform/WorkBuffer.h"

namespace {

using namespace vrx;

// A module path with no separator, such as "nodir", has no folder part to keep, so the result is
// the file name alone.
TEST(PathBesideModule, CutsAfterTheLastSeparator) {
    char out[platform::kMaxPathChars];
#if defined(_WIN32)
    ASSERT_TRUE(platform::JoinBesideModule("C:\\a\\b\\TqVRX.dll", "TqVRX.prm", out));
    EXPECT_STREQ(out, "C:\\a\\b\\TqVRX.prm");
#else
    ASSERT_TRUE(platform::JoinBesideModule("/a/b/libTqVRX.so.1", "TqVRX.prm", out));
    EXPECT_STREQ(out, "/a/b/TqVRX.prm");
#endif
    ASSERT_TRUE(platform::JoinBesideModule("nodir", "x.ini", out));
    EXPECT_STREQ(out, "x.ini");
}

TEST(PathBesideModule, RefusesPathsBeyond260Characters) {
    char out[platform::kMaxPathChars];
    const std::string name = "TqVRX.prm";  // 9 characters
    // Directory + name + terminator = 260 fits; one more does not.
    const std::string fits = "/" + std::string(260 - 1 - name.size() - 2, 'd') + "/x";
    // The kept directory is one slash, 248 letters and one slash, 250 characters; the 9-character
    // name makes 259 and the terminator fills the last of the 260 places. The trailing "x" is the
    // module's own name and does not count.
    ASSERT_TRUE(platform::JoinBesideModule(fits.c_str(), name.c_str(), out));
    EXPECT_EQ(std::strlen(out), 259u);
    // One more letter makes the directory 251 characters, so name and terminator would need 261
    // places.
    const std::string tooLong = "/" + std::string(260 - name.size() - 2, 'd') + "/x";
    EXPECT_FALSE(platform::JoinBesideModule(tooLong.c_str(), name.c_str(), out));
    // A refusal leaves an empty string, so neither a cut path nor the result of the earlier call
    // remains in the buffer.
    EXPECT_STREQ(out, "");
}

TEST(PathBesideModule, FindsThisModule) {
    char out[platform::kMaxPathChars];
    ASSERT_TRUE(platform::PathBesideLibrary("TqVRX.prm", out));
    // Only the name is checked, because the folder depends on where the tests were built.
    EXPECT_NE(std::strstr(out, "TqVRX.prm"), nullptr);
}

TEST(WorkBufferTest, ZeroFilledAndRefusesZeroBytes) {
    WorkBuffer<uint32_t> buffer;
    EXPECT_FALSE(buffer.Allocate(0));
    EXPECT_FALSE(buffer);
    ASSERT_TRUE(buffer.Allocate(5000));
    for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0u);
    buffer[4999] = 7;
    // The move hands over the storage: the source tests false afterwards, and the 7 written before
    // is read through the new owner.
    WorkBuffer<uint32_t> moved = std::move(buffer);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(moved[4999], 7u);
    moved.Reset();
    EXPECT_FALSE(moved);
    platform::ReleasePages(nullptr, 0);  // releasing nothing is harmless
}

TEST(WorkBufferTest, FaultHookFailsTheNthAllocation) {
    // The countdown covers all buffers together: a takes the first allocation, b meets the second
    // and is refused. The hook fires once, so c succeeds without being rearmed.
    platform::FailNthAllocation(2);
    WorkBuffer<uint8_t> a, b, c;
    EXPECT_TRUE(a.Allocate(10));
    EXPECT_FALSE(b.Allocate(10));
    EXPECT_TRUE(c.Allocate(10));
    // The hook is state of the whole process, so it is disarmed here to keep a countdown from
    // reaching later tests.
    platform::FailNthAllocation(0);
}

// Work buffers and heap blocks share one countdown and one live count.
TEST(CountedHeapTest, HookRefusesContainersAndArraysAndTheLiveCountReturns) {
    const int64_t before = platform::LiveAllocations();
    {
        WorkBuffer<uint8_t> page;
        ASSERT_TRUE(page.Allocate(10));
        // Armed only after the page is held, so the vector's four elements are allocation 1 and
        // its growth to 1000 is allocation 2, the refused one.
        platform::FailNthAllocation(2);
        CountedVector<int> values(4, 7);
        EXPECT_THROW(values.resize(1000), std::bad_alloc);
        EXPECT_EQ(values, CountedVector<int>(4, 7)) << "a refused growth keeps the elements";
        // The countdown is already spent, so the array is allocated normally. It is a temporary
        // and has left the live count again by the end of the statement.
        EXPECT_NO_THROW(CountedArray<uint32_t> zeroed(8, CountedArray<uint32_t>::kZeroed));
        platform::FailNthAllocation(1);
        EXPECT_THROW(MakeCountedShared<int>(5), std::bad_alloc);
        platform::FailNthAllocation(0);
        EXPECT_EQ(platform::LiveAllocations(), before + 2) << "the page and the vector";
    }
    EXPECT_EQ(platform::LiveAllocations(), before);
}

}  // namespace
