// The Windows platform layer linked statically into a program: the module
// path falls back to the module that holds the code (here the program);
// work buffers are committed read-write pages; large heap blocks are
// reused by requests they fit.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Platform.h"
#include "platform/KeptPages.h"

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

TEST(WindowsPages, CommittedReadWrite) {
    constexpr size_t kBytes = 3 * 4096 + 100;  // not a whole number of pages
    void* pages = platform::CommitPages(kBytes);
    ASSERT_NE(pages, nullptr);
    const MEMORY_BASIC_INFORMATION held = Query(pages);
    EXPECT_EQ(held.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_EQ(held.Protect, static_cast<DWORD>(PAGE_READWRITE));
    EXPECT_GE(held.RegionSize, kBytes);
    platform::ReleasePages(pages, kBytes);
}

TEST(WindowsHeapBlocks, LargeBlocksAreReusedByRequestsTheyFit) {
    constexpr size_t kLarge = 200 << 10;
    auto* block = static_cast<uint8_t*>(platform::AllocateBlock(kLarge));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    std::memset(block, 1, kLarge);
    platform::ReleaseBlock(block, kLarge);

    // Less than half the block's size leaves it for a larger request.
    void* smaller = platform::AllocateBlock(kLarge / 3);
    ASSERT_NE(smaller, nullptr);
    EXPECT_NE(smaller, block);
    auto* fits = static_cast<uint8_t*>(platform::AllocateBlock(kLarge * 2 / 3));
    EXPECT_EQ(fits, block);
    std::memset(fits, 2, kLarge * 2 / 3);  // the whole request is writable
    platform::ReleaseBlock(fits, kLarge * 2 / 3);
    platform::ReleaseBlock(smaller, kLarge / 3);

    // The labeling's run-node blocks (24 KiB) are large too, so that the heap
    // cannot decommit their pages between two pages of a handle.
    constexpr size_t kRunNodeBlock = 24 << 10;
    void* nodes = platform::AllocateBlock(kRunNodeBlock);
    ASSERT_NE(nodes, nullptr);
    platform::ReleaseBlock(nodes, kRunNodeBlock);
    void* nextNodes = platform::AllocateBlock(kRunNodeBlock);
    EXPECT_EQ(nextNodes, nodes);
    platform::ReleaseBlock(nextNodes, kRunNodeBlock);

    void* small = platform::AllocateBlock(100);
    ASSERT_NE(small, nullptr);
    platform::ReleaseBlock(small, 100);
    platform::ReleaseBlock(nullptr, kLarge);  // releasing nothing is harmless
    EXPECT_EQ(platform::AllocateBlock(SIZE_MAX - 16), nullptr);
}

}  // namespace
