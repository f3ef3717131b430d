// The Windows platform layer linked statically into a program: the module
// path falls back to the module that holds the code (here the program), and
// work buffers are committed read-write pages that are really given back.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace {

using namespace vrx;

TEST(WindowsModulePath, StaticLinkFindsFilesBesideTheProgram) {
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    ASSERT_GT(length, 0u);
    std::string expected(program, length);
    expected = expected.substr(0, expected.find_last_of('\\') + 1) + "TqVRX.ini";

    char out[platform::kMaxPathChars];
    ASSERT_TRUE(platform::PathBesideLibrary("TqVRX.ini", out));
    EXPECT_EQ(std::string(out), expected);
}

MEMORY_BASIC_INFORMATION Query(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    EXPECT_NE(VirtualQuery(address, &info, sizeof(info)), 0u);
    return info;
}

TEST(WindowsPages, CommittedReadWriteZeroedAndReleasedWhole) {
    constexpr size_t kBytes = 3 * 4096 + 100;  // not a whole number of pages
    auto* pages = static_cast<uint8_t*>(platform::CommitPages(kBytes));
    ASSERT_NE(pages, nullptr);
    const MEMORY_BASIC_INFORMATION held = Query(pages);
    EXPECT_EQ(held.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_EQ(held.Protect, static_cast<DWORD>(PAGE_READWRITE));
    EXPECT_GE(held.RegionSize, kBytes);
    for (size_t i = 0; i < kBytes; ++i) ASSERT_EQ(pages[i], 0u) << i;
    pages[kBytes - 1] = 1;

    platform::ReleasePages(pages, kBytes);
    EXPECT_EQ(Query(pages).State, static_cast<DWORD>(MEM_FREE));
}

}  // namespace
