// The table of kept pages: the smallest fit within its bounds, everything
// given back to the system when it goes, never one block for two threads;
// work buffers zeroed again when their pages serve the next request.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/KeptPages.h"
#include "platform/Platform.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>

#include <cerrno>
#endif

namespace {

using namespace vrx;

// True when the page at `address` is no longer mapped.
bool GivenBack(void* address) {
#if defined(_WIN32)
    MEMORY_BASIC_INFORMATION info{};
    return VirtualQuery(address, &info, sizeof(info)) != 0 && info.State == MEM_FREE;
#else
    unsigned char resident = 0;
    return mincore(address, platform::kPageBytes, &resident) == -1 && errno == ENOMEM;
#endif
}

TEST(WorkPages, ZeroedWhenNewAndZeroedAgainWhenTheirPagesAreReused) {
    constexpr size_t kBytes = 3 * 4096 + 100;  // not a whole number of pages
    auto* pages = static_cast<uint8_t*>(platform::CommitPages(kBytes));
    ASSERT_NE(pages, nullptr);
    for (size_t i = 0; i < kBytes; ++i) ASSERT_EQ(pages[i], 0u) << i;
    std::memset(pages, 0xA5, platform::WholePages(kBytes));

    platform::ReleasePages(pages, kBytes);
    auto* again = static_cast<uint8_t*>(platform::CommitPages(kBytes));
    ASSERT_EQ(again, pages) << "the kept pages serve the next request of their size";
    for (size_t i = 0; i < platform::WholePages(kBytes); ++i) ASSERT_EQ(again[i], 0u) << i;
    platform::ReleasePages(again, kBytes);
    EXPECT_EQ(platform::CommitPages(0), nullptr);
}

// A table of its own, filled with real pages, so the module's table is left
// as it is.
TEST(KeptPagesTest, TakesTheSmallestFitWithinItsBoundsAndGivesBackAllWhenItGoes) {
    constexpr size_t kPage = platform::kPageBytes;
    std::vector<void*> kept;
    {
        platform::KeptPages table;
        for (size_t pages : {4, 2, 8, 3}) {
            void* block = platform::CommitFreshPages(pages * kPage);
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(table.Keep(block, pages * kPage));
            kept.push_back(block);
        }
        size_t bytes = 0;
        EXPECT_EQ(table.Take(3 * kPage, 8 * kPage, bytes), kept[3]) << "the exact fit, kept after larger fits";
        EXPECT_EQ(bytes, 3 * kPage);
        EXPECT_EQ(table.Take(3 * kPage, 8 * kPage, bytes), kept[0]);
        EXPECT_EQ(bytes, 4 * kPage);
        EXPECT_EQ(table.Take(3 * kPage, 6 * kPage, bytes), nullptr) << "the 8-page block is too large";
        EXPECT_EQ(table.Take(9 * kPage, 20 * kPage, bytes), nullptr);
        ASSERT_TRUE(table.Keep(kept[0], 4 * kPage));
        ASSERT_TRUE(table.Keep(kept[3], 3 * kPage));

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
        platform::ReleaseToSystem(extra, kPage);
    }
    for (void* block : kept) EXPECT_TRUE(GivenBack(block));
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
