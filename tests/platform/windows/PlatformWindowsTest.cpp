// The Windows platform layer linked statically into a program: the module
// path falls back to the module that holds the code (here the program);
// work buffers are committed read-write pages, zeroed again when their
// pages are reused; large heap blocks are reused; the table of kept pages
// keeps its bounds, gives everything back when it goes, and never hands one
// block to two threads.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "platform/windows/KeptPages.h"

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

TEST(WindowsPages, CommittedReadWriteZeroedAndZeroedAgainWhenReused) {
    constexpr size_t kBytes = 3 * 4096 + 100;  // not a whole number of pages
    auto* pages = static_cast<uint8_t*>(platform::CommitPages(kBytes));
    ASSERT_NE(pages, nullptr);
    const MEMORY_BASIC_INFORMATION held = Query(pages);
    EXPECT_EQ(held.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_EQ(held.Protect, static_cast<DWORD>(PAGE_READWRITE));
    EXPECT_GE(held.RegionSize, kBytes);
    for (size_t i = 0; i < kBytes; ++i) ASSERT_EQ(pages[i], 0u) << i;
    std::memset(pages, 0xA5, platform::WholePages(kBytes));

    platform::ReleasePages(pages, kBytes);
    auto* again = static_cast<uint8_t*>(platform::CommitPages(kBytes));
    ASSERT_EQ(again, pages) << "the kept pages serve the next request of their size";
    for (size_t i = 0; i < platform::WholePages(kBytes); ++i) ASSERT_EQ(again[i], 0u) << i;
    platform::ReleasePages(again, kBytes);
    EXPECT_EQ(platform::CommitPages(0), nullptr);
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

    void* small = platform::AllocateBlock(100);
    ASSERT_NE(small, nullptr);
    platform::ReleaseBlock(small, 100);
    platform::ReleaseBlock(nullptr, kLarge);  // releasing nothing is harmless
    EXPECT_EQ(platform::AllocateBlock(SIZE_MAX - 16), nullptr);
}

// A table of its own, filled with real pages, so the module's table is left
// as it is.
TEST(KeptPagesTest, TakesTheSmallestFitWithinItsBoundsAndGivesBackAllWhenItGoes) {
    constexpr size_t kPage = platform::kPageBytes;
    std::vector<void*> kept;
    {
        platform::KeptPages table;
        for (size_t pages : {4, 2, 8}) {
            void* block = platform::CommitFreshPages(pages * kPage);
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(table.Keep(block, pages * kPage));
            kept.push_back(block);
        }
        size_t bytes = 0;
        EXPECT_EQ(table.Take(3 * kPage, 8 * kPage, bytes), kept[0]);
        EXPECT_EQ(bytes, 4 * kPage);
        EXPECT_EQ(table.Take(3 * kPage, 6 * kPage, bytes), nullptr) << "the 8-page block is too large";
        EXPECT_EQ(table.Take(9 * kPage, 20 * kPage, bytes), nullptr);
        ASSERT_TRUE(table.Keep(kept[0], 4 * kPage));

        // More bytes than the bound allows, then more blocks than it allows.
        void* extra = platform::CommitFreshPages(kPage);
        ASSERT_NE(extra, nullptr);
        EXPECT_FALSE(table.Keep(extra, platform::KeptPages::kMaxBytes));
        for (size_t i = kept.size(); i < platform::KeptPages::kMaxBlocks; ++i) {
            void* block = platform::CommitFreshPages(kPage);
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(table.Keep(block, kPage)) << i;
            kept.push_back(block);
        }
        EXPECT_FALSE(table.Keep(extra, kPage));
        platform::ReleaseToSystem(extra);
    }
    for (void* block : kept) EXPECT_EQ(Query(block).State, static_cast<DWORD>(MEM_FREE));
}

// Threads take and give back large blocks and work buffers through the
// module's table; each writes its own mark over its block and checks it is
// still there, which a block handed to two threads at once would break.
TEST(KeptPagesTest, ThreadsNeverShareABlock) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults] {
            const uint8_t mark = static_cast<uint8_t>(t + 1);
            for (int round = 0; round < kRounds; ++round) {
                const size_t bytes = (size_t{64} << 10) + static_cast<size_t>(round % 5) * (40 << 10);
                const bool page = round % 2 == 0;
                auto* block = static_cast<uint8_t*>(page ? platform::CommitPages(bytes)
                                                         : platform::AllocateBlock(bytes));
                if (block == nullptr || (page && block[bytes - 1] != 0)) {
                    ++faults[t];
                    continue;
                }
                std::memset(block, mark, bytes);
                std::this_thread::yield();
                for (size_t i = 0; i < bytes; i += 4096) faults[t] += block[i] != mark;
                faults[t] += block[bytes - 1] != mark;
                if (page)
                    platform::ReleasePages(block, bytes);
                else
                    platform::ReleaseBlock(block, bytes);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
}

}  // namespace
