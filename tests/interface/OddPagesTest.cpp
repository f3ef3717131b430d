// Pages of one pixel, one row or one column, the widest row the HD
// binarization takes and a wider one for the other families, through every
// family and mode: each is processed, reads and writes only the pixels of
// its rows (the buffers end right after them, for the sanitizers to see),
// and a second handle gives the same page.
#include <gtest/gtest.h>

#include <vector>

#include "CallerPages.h"

namespace {

using namespace callertest;

constexpr uint8_t kSentinel = 0xA5;

class OddPages : public vrxtest::FilesBesideLibraryTest {};

struct PageRun {
    uint32_t result;
    std::vector<uint8_t> dst;
};

PageRun Process(const Filter& filter, uint32_t width, uint32_t height) {
    const Handle handle(filter);
    EXPECT_EQ(handle.Created(), VRX_OK) << filter.Name();
    const uint32_t srcRowBytes = width * (filter.SrcBits() / 8), dstRowBytes = (width * filter.DstBits() + 7) / 8;
    std::vector<uint8_t> src = DocumentSource(filter, width, height, srcRowBytes);
    PageRun run{0, std::vector<uint8_t>(static_cast<size_t>(dstRowBytes) * height, kSentinel)};
    const VRXImageDesc desc{width, height, srcRowBytes, filter.SrcBits(), width, height, dstRowBytes, filter.DstBits()};
    run.result = handle.Process(src.data(), run.dst.data(), desc);
    return run;
}

TEST_F(OddPages, EveryFamilyTakesPagesOfOnePixelRowOrColumn) {
    WriteBothSections();
    struct Size {
        uint32_t width, height;
        bool beyondBin;  // wider than the HD binarization takes
    };
    const Size sizes[] = {{1, 1, false},     {1, 300, false},    {300, 1, false}, {2, 2, false},
                          {65535, 1, false}, {65535, 3, false}, {70001, 2, true}};
    for (const Filter& filter : kEveryFilter)
        for (const Size& size : sizes) {
            if (size.beyondBin && filter.family == Filter::kBin) continue;
            const PageRun first = Process(filter, size.width, size.height);
            EXPECT_EQ(first.result, VRX_OK) << filter.Name() << ", " << size.width << " x " << size.height;
            const PageRun second = Process(filter, size.width, size.height);
            EXPECT_TRUE(first.dst == second.dst) << filter.Name() << ", " << size.width << " x " << size.height;
        }
}

}  // namespace
