// Pages whose buffers end right after the last row's pixels, and pages whose
// rows lie 2^31 bytes and more apart: every family and mode must reach only
// the rows' pixels and give the bytes it gives for the same page stored
// tightly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CallerPages.h"
#include "MappedPage.h"

namespace {

using namespace callertest;

class MappedPages : public vrxtest::FilesBesideLibraryTest {
protected:
    void SetUp() override {
        FilesBesideLibraryTest::SetUp();
        WriteBothSections();
    }
};

// Runs `filter` on a width x height document page twice: stored tightly in
// vectors, and in mapped pages with the given row lengths; expects the same
// pixel bytes from both.
void ExpectSameAsTight(const Filter& filter, uint32_t width, uint32_t height, size_t srcRowBytes,
                       size_t dstRowBytes) {
    const Handle handle(filter);
    ASSERT_EQ(handle.Created(), VRX_OK) << filter.Name();
    const uint32_t channels = filter.SrcBits() / 8;
    const uint32_t srcPixelBytes = width * channels;
    const uint32_t dstPixelBytes = (width * filter.DstBits() + 7) / 8;
    auto fillRow = [&](uint8_t* row, uint32_t y) {
        for (uint32_t x = 0; x < srcPixelBytes; ++x) row[x] = DocumentPixel(x / channels, y, x % channels);
    };

    std::vector<uint8_t> tightSrc(static_cast<size_t>(srcPixelBytes) * height);
    std::vector<uint8_t> tightDst(static_cast<size_t>(dstPixelBytes) * height);
    for (uint32_t y = 0; y < height; ++y) fillRow(tightSrc.data() + static_cast<size_t>(y) * srcPixelBytes, y);
    const VRXImageDesc tight{width, height, srcPixelBytes, filter.SrcBits(), width, height, dstPixelBytes,
                             filter.DstBits()};
    ASSERT_EQ(handle.Process(tightSrc.data(), tightDst.data(), tight), VRX_OK) << filter.Name();

    const MappedPage src(height, srcRowBytes, srcPixelBytes), dst(height, dstRowBytes, dstPixelBytes);
    ASSERT_TRUE(src.Ready() && dst.Ready());
    for (uint32_t y = 0; y < height; ++y) fillRow(src.Row(y), y);
    const VRXImageDesc mapped{width, height, static_cast<uint32_t>(srcRowBytes), filter.SrcBits(),
                              width, height, static_cast<uint32_t>(dstRowBytes), filter.DstBits()};
    ASSERT_EQ(handle.Process(src.Pixels(), dst.Pixels(), mapped), VRX_OK) << filter.Name();
    for (uint32_t y = 0; y < height; ++y)
        ASSERT_EQ(std::memcmp(dst.Row(y), tightDst.data() + static_cast<size_t>(y) * dstPixelBytes, dstPixelBytes), 0)
            << filter.Name() << ", row " << y << " of " << height << ", row bytes " << srcRowBytes << " / "
            << dstRowBytes;
}

TEST_F(MappedPages, BuffersEndingAtTheLastRowsPixels) {
    for (const Filter& filter : kEveryFilter) {
        const uint32_t width = 157, height = 83;
        const size_t srcPixelBytes = size_t{width} * filter.SrcBits() / 8;
        const size_t dstPixelBytes = (size_t{width} * filter.DstBits() + 7) / 8;
        ExpectSameAsTight(filter, width, height, srcPixelBytes, dstPixelBytes);
        ExpectSameAsTight(filter, width, height, srcPixelBytes + 3, dstPixelBytes + 5);
    }
}

// Rows 2^31 + 100 and 2^32 - 1 bytes apart on both pages, one row and a
// few rows: only the rows' pixels are backed by memory.
TEST_F(MappedPages, RowStridesOf2To31BytesAndMore) {
    constexpr size_t kStrides[] = {(size_t{1} << 31) + 100, 0xFFFFFFFFu};
    for (const Filter& filter : kEveryFilter)
        for (const size_t stride : kStrides)
            for (const uint32_t height : {1u, 4u}) ExpectSameAsTight(filter, 45, height, stride, stride);
}

// The smallest pages and the widest page the HD binarization takes, one row.
TEST_F(MappedPages, OddSizes) {
    struct Size {
        uint32_t width, height;
    };
    constexpr Size kSizes[] = {{1, 1}, {1, 37}, {37, 1}, {65535, 1}, {9, 2}};
    for (const Filter& filter : kEveryFilter)
        for (const Size& size : kSizes) {
            const size_t srcPixelBytes = size_t{size.width} * filter.SrcBits() / 8;
            const size_t dstPixelBytes = (size_t{size.width} * filter.DstBits() + 7) / 8;
            ExpectSameAsTight(filter, size.width, size.height, srcPixelBytes, dstPixelBytes);
        }
}

}  // namespace
