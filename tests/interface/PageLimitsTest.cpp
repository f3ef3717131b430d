// Descriptors of pages that cannot be processed are refused with 512 before
// any pixel is read or written: HD binarization pages wider than 65,535
// pixels, and pages whose rows, row bytes apart, would reach beyond the
// address space.
#include <gtest/gtest.h>

#include <vector>

#include "CallerPages.h"

namespace {

using namespace callertest;

constexpr uint8_t kSentinel = 0xA5;

class PageLimits : public vrxtest::FilesBesideLibraryTest {};

TEST_F(PageLimits, UnprocessablePagesAreRefusedUntouched) {
    WriteBothSections();
    struct Case {
        const char* what;
        uint32_t width, height, srcRowBytes, dstRowBytes;
        bool binOnly;
    };
    const Case cases[] = {
        {"65,536 pixels wide", 65536, 1, 65536, 8192, true},
        {"100,000 pixels wide", 100000, 2, 100000, 12500, true},
        {"source rows beyond the address space", 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, false},
        {"destination rows beyond the address space", 1, 0xFFFFFFFFu, 3, 0xFFFFFFFFu, false},
    };
    std::vector<uint8_t> src(64, kSentinel), dst(64, kSentinel);
    for (const Filter& filter : kEveryFilter) {
        const Handle handle(filter);
        ASSERT_EQ(handle.Created(), VRX_OK) << filter.Name();
        for (const Case& c : cases) {
            if (c.binOnly && filter.family != Filter::kBin) continue;
            const VRXImageDesc desc{c.width, c.height, c.srcRowBytes, filter.SrcBits(),
                                    c.width, c.height, c.dstRowBytes, filter.DstBits()};
            EXPECT_EQ(handle.Process(src.data(), dst.data(), desc), VRX_ERR_PARAM) << filter.Name() << ", " << c.what;
            EXPECT_EQ(src, std::vector<uint8_t>(64, kSentinel)) << filter.Name() << ", " << c.what;
            EXPECT_EQ(dst, std::vector<uint8_t>(64, kSentinel)) << filter.Name() << ", " << c.what;
        }
    }
}

}  // namespace
