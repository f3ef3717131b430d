// Handles of every family used on eight threads at once, one handle a
// thread: each thread runs its own mix of pages and page sizes, and every
// output must be the bytes that the same pages give on one thread.  Handles
// share nothing but the library's read-only tables and the processor level;
// the ThreadSanitizer build of this test shows any race between them.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "CallerPages.h"

namespace {

using namespace callertest;

using Bytes = std::vector<uint8_t>;

// Two handles of every family, in different modes.
const Filter kThreadFilters[] = {{Filter::kBin, 0}, {Filter::kBin, 3},   {Filter::kAde, 8},   {Filter::kAde, 24},
                                 {Filter::kColor, 8}, {Filter::kColor, 1}, {Filter::kAas, 0}, {Filter::kAas, 0}};

struct PageSize {
    uint32_t width, height;
};
// Small, odd, wide and tall pages, so that the threads' calls overlap in
// every stage and row loop.
const PageSize kSizes[] = {{257, 181}, {31, 7}, {640, 96}, {64, 320}, {1, 1}, {123, 45}};
constexpr uint32_t kPagesPerThread = 9;

struct Call {
    uint32_t result;
    Bytes dst;
};

// The pages of thread `thread`: sizes and drawings in an order of its own.
std::vector<Call> RunPages(const Filter& filter, const Handle& handle, uint32_t thread) {
    std::vector<Call> calls;
    for (uint32_t n = 0; n < kPagesPerThread; ++n) {
        const PageSize size = kSizes[(n + thread) % std::size(kSizes)];
        const uint32_t shift = thread * 7 + n;
        // rows 0 to 3 bytes longer than their pixels
        const uint32_t srcRowBytes = size.width * (filter.SrcBits() / 8) + shift % 4;
        Bytes src = DocumentSource(filter, size.width, size.height, srcRowBytes, shift);
        const uint32_t dstRowBytes = (size.width * filter.DstBits() + 7) / 8;
        Call call{0, Bytes(static_cast<size_t>(dstRowBytes) * size.height, 0)};
        const VRXImageDesc desc{size.width, size.height, srcRowBytes, filter.SrcBits(),
                                size.width, size.height, dstRowBytes, filter.DstBits()};
        call.result = handle.Process(src.data(), call.dst.data(), desc);
        calls.push_back(std::move(call));
    }
    return calls;
}

class ThreadedHandles : public vrxtest::FilesBesideLibraryTest {};

TEST_F(ThreadedHandles, EightThreadsGiveTheSingleThreadedPages) {
    WriteBothSections();
    constexpr uint32_t kThreads = std::size(kThreadFilters);
    std::vector<std::vector<Call>> expected(kThreads);
    for (uint32_t t = 0; t < kThreads; ++t) {
        const Handle handle(kThreadFilters[t]);
        ASSERT_EQ(handle.Created(), VRX_OK) << kThreadFilters[t].Name();
        expected[t] = RunPages(kThreadFilters[t], handle, t);
        uint32_t processed = 0;
        for (const Call& call : expected[t]) processed += call.result == VRX_OK ? 1 : 0;
        EXPECT_GE(processed, kPagesPerThread - 2) << kThreadFilters[t].Name() << ": pages processed";
    }

    // The handles are made one by one (the HD binarization's mode comes from
    // a settings file written for each), then used all at once.
    std::vector<std::unique_ptr<Handle>> handles;
    for (const Filter& filter : kThreadFilters) handles.push_back(std::make_unique<Handle>(filter));
    std::vector<std::vector<Call>> seen(kThreads);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { seen[t] = RunPages(kThreadFilters[t], *handles[t], t); });
    for (std::thread& thread : threads) thread.join();

    for (uint32_t t = 0; t < kThreads; ++t) {
        for (uint32_t n = 0; n < kPagesPerThread; ++n) {
            EXPECT_EQ(seen[t][n].result, expected[t][n].result) << kThreadFilters[t].Name() << ", page " << n;
            EXPECT_TRUE(seen[t][n].dst == expected[t][n].dst) << kThreadFilters[t].Name() << ", page " << n;
        }
    }
}

}  // namespace
