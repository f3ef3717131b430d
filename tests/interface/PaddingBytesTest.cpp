// Bytes after a row's pixels belong to the caller: no family and no mode
// writes them in the destination or changes them in the source.
#include <gtest/gtest.h>

#include <vector>

#include "CallerPages.h"

namespace {

using namespace callertest;

// The two fillers differ, so source padding copied along with a row would show up in the
// destination.
constexpr uint8_t kSrcSentinel = 0x5A;
constexpr uint8_t kDstSentinel = 0xA5;

class PaddingBytes : public vrxtest::FilesBesideLibraryTest {};

TEST_F(PaddingBytes, NoFamilyOrModeWritesAfterTheRowPixels) {
    WriteBothSections();
    // The width is no multiple of eight, so one-bit rows end inside a byte: 203 pixels take 26
    // bytes and leave five bits over.
    constexpr uint32_t kWidth = 203, kHeight = 61, kPadding = 5;
    for (const Filter& filter : kEveryFilter) {
        const Handle handle(filter);
        ASSERT_EQ(handle.Created(), VRX_OK) << filter.Name();
        const uint32_t channels = filter.SrcBits() / 8;
        const uint32_t srcPixelBytes = kWidth * channels;
        // Rounds up to whole bytes, so the unused bits of the last byte count as pixel bytes and
        // are not checked as padding.
        const uint32_t dstPixelBytes = (kWidth * filter.DstBits() + 7) / 8;
        const uint32_t srcRowBytes = srcPixelBytes + kPadding, dstRowBytes = dstPixelBytes + kPadding;
        std::vector<uint8_t> src(static_cast<size_t>(srcRowBytes) * kHeight, kSrcSentinel);
        std::vector<uint8_t> dst(static_cast<size_t>(dstRowBytes) * kHeight, kDstSentinel);
        // Only the pixel bytes are overwritten, and the padding keeps its filler. In a 24-bit row,
        // byte 7 is channel 1 of pixel 2.
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < srcPixelBytes; ++x)
                src[static_cast<size_t>(y) * srcRowBytes + x] = DocumentPixel(x / channels, y, x % channels);
        const VRXImageDesc desc{kWidth, kHeight, srcRowBytes, filter.SrcBits(),
                                kWidth, kHeight, dstRowBytes, filter.DstBits()};
        ASSERT_EQ(handle.Process(src.data(), dst.data(), desc), VRX_OK) << filter.Name();

        // Without this count, a filter that returned VRX_OK and wrote nothing would pass the
        // padding checks.
        uint32_t changedPixels = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t b = 0; b < kPadding; ++b) {
                ASSERT_EQ(src[static_cast<size_t>(y) * srcRowBytes + srcPixelBytes + b], kSrcSentinel)
                    << filter.Name() << ": source row " << y;
                ASSERT_EQ(dst[static_cast<size_t>(y) * dstRowBytes + dstPixelBytes + b], kDstSentinel)
                    << filter.Name() << ": destination row " << y;
            }
            for (uint32_t b = 0; b < dstPixelBytes; ++b)
                changedPixels += dst[static_cast<size_t>(y) * dstRowBytes + b] != kDstSentinel ? 1 : 0;
        }
        // An output byte may happen to equal the filler, so more than half is required instead of
        // all. A one-bit page has 26 * 61 = 1586 bytes, and at least 794 must differ.
        EXPECT_GT(changedPixels, dstPixelBytes * kHeight / 2) << filter.Name() << ": the page was written";
    }
}

}  // namespace
