// The ADE page sequence: descriptor checks, failures, repeated pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AdePage.h"
#include "AdeScanParams.h"
#include "EveryCpuLevel.h"
#include "core/CpuLevel.h"
#include "FailureWalk.h"
#include "filters/ade/CVRX_ADE.h"
#include "interface/PageViewOf.h"
#include "platform/AllocationFault.h"

namespace {

using namespace vrx;
using vrxtest::DescOf;
using vrxtest::TestPage;

// A page that looks like a little scan: strokes on a light uneven ground.
TestPage ScanLike(uint32_t w, uint32_t h, uint16_t bits) {
    // Nothing here is random, so two calls with the same size give the same page.
    TestPage page(w, h, bits);
    const uint32_t channels = bits / 8;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Vertical strokes stand in columns 4, 13, 22 and so on. Horizontal ones lie on rows
            // 5, 16, 27 and are broken into dashes of 12 pixels with gaps of 5.
            const bool stroke = (x % 9 == 4) || (y % 11 == 5 && x % 17 < 12);
            // The ground runs from 200 to 230, and the third channel takes off at most 40, so no
            // byte wraps. Strokes are 40, 90 and 140 by channel, which makes them coloured on
            // 24-bit pages.
            const uint8_t ground = static_cast<uint8_t>(200 + (x * 7 + y * 13) % 31);
            for (uint32_t c = 0; c < channels; ++c)
                page.Pixel(x, y)[c] = stroke ? static_cast<uint8_t>(40 + 50 * c) : static_cast<uint8_t>(ground - 20 * c);
        }
    return page;
}

constexpr uint8_t kUntouched = 0xA5;

// The walk gets the filter's life as four callbacks. They capture this iteration's locals by
// reference, so the walk must finish within the same iteration.
TEST(AdeProcess, EveryFailedAllocationGives256AndLeavesTheDestination) {
    for (const uint16_t bits : {uint16_t{8}, uint16_t{24}}) {
        for (const uint32_t classify : {0u, 1u}) {
            TestPage src = ScanLike(70, 60, bits);
            TestPage dst(70, 60, bits, kUntouched);
            std::unique_ptr<CVRX_ADE> ade;
            vrxtest::FailureWalk walk;
            walk.what = std::to_string(bits) + "-bit, classify " + std::to_string(classify);
            walk.create = [&] {
                ade = std::make_unique<CVRX_ADE>();
                vrxtest::ConfigureScanLike(*ade, classify);
            };
            walk.process = [&] {
                // Refilled on every run, so that a page written by an earlier run is not taken for
                // a write by one that failed.
                std::fill(dst.bytes.begin(), dst.bytes.end(), kUntouched);
                return ade->Process(src.bytes.data(), dst.bytes.data(), PageViewOf(DescOf(src, dst)), 0, 0, 0);
            };
            walk.untouched = [&] { return dst.bytes == std::vector<uint8_t>(dst.bytes.size(), kUntouched); };
            walk.destroy = [&] { ade.reset(); };
            walk.outOfMemory = kOutOfMemory;
            const uint32_t allocations = vrxtest::RunFailureWalk(walk);
            // Classification adds the flags, window buffers and row copies.
            EXPECT_GE(allocations, classify == 1 ? (bits == 8 ? 6u : 10u) : 1u) << walk.what;
        }
    }
}

TEST(AdeProcess, DescriptorChecksComeFirst) {
    CVRX_ADE ade;
    vrxtest::ConfigureScanLike(ade, 1);
    TestPage src = ScanLike(20, 10, 8);
    TestPage dst(20, 10, 8, kUntouched);
    // A good page first, so that the filter holds planes and the refusals below can show that they
    // are kept.
    ASSERT_EQ(ade.Process(src.bytes.data(), dst.bytes.data(), PageViewOf(DescOf(src, dst)), 0, 0, 0), kOk);
    ASSERT_TRUE(AdeTestPeer::HoldsPlanes(ade));

    struct Case {
        const char* what;
        void (*change)(VRXImageDesc&);
        Result expected;
    };
    // Each entry spoils a fresh copy of a good descriptor. The two zero-height entries fix the
    // order of the checks: short rows are refused as invalid even on an empty page, while an empty
    // page with sound rows gets past the checks and is reported as out of memory.
    const Case cases[] = {
        {"widths differ", [](VRXImageDesc& d) { d.dstWidth = 19; }, kInvalid},
        {"heights differ", [](VRXImageDesc& d) { d.dstHeight = 11; }, kInvalid},
        {"8 to 24 bits", [](VRXImageDesc& d) { d.dstBitCount = 24; }, kInvalid},
        {"16 bits", [](VRXImageDesc& d) { d.srcBitCount = d.dstBitCount = 16; }, kInvalid},
        {"short source rows", [](VRXImageDesc& d) { d.srcRowBytes = 19; }, kInvalid},
        {"short destination rows", [](VRXImageDesc& d) { d.dstRowBytes = 19; }, kInvalid},
        {"zero height and short rows", [](VRXImageDesc& d) { d.srcHeight = d.dstHeight = 0, d.srcRowBytes = 3; }, kInvalid},
        {"zero height", [](VRXImageDesc& d) { d.srcHeight = d.dstHeight = 0; }, kOutOfMemory},
        {"zero width", [](VRXImageDesc& d) { d.srcWidth = d.dstWidth = 0; }, kOutOfMemory},
    };
    for (const Case& c : cases) {
        // The good page above has written real pixels here, so the marker is put back before each
        // case.
        std::fill(dst.bytes.begin(), dst.bytes.end(), kUntouched);
        VRXImageDesc d = DescOf(src, dst);
        c.change(d);
        EXPECT_EQ(ade.Process(src.bytes.data(), dst.bytes.data(), PageViewOf(d), 0, 0, 0), c.expected) << c.what;
        EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), kUntouched)) << c.what;
        // Only a refused descriptor promises to leave the planes alone; for empty pages nothing is
        // claimed about them.
        if (c.expected == kInvalid) {
            EXPECT_TRUE(AdeTestPeer::HoldsPlanes(ade)) << c.what << ": nothing released";
        }
    }
}

TEST(AdeProcess, UnknownKernelFailsAfterTheToneTableWithTheDestinationUntouched) {
    CVRX_ADE ade;
    vrxtest::ConfigureScanLike(ade, 1);
    // Kernels 0 to 2 exist. The value goes straight into the record after configuration, so it is
    // processing that meets it.
    AdeTestPeer::Param(ade).sharpenKernel = 3;
    TestPage src = ScanLike(20, 10, 24);
    TestPage dst(20, 10, 24, kUntouched);
    EXPECT_EQ(ade.Process(src.bytes.data(), dst.bytes.data(), PageViewOf(DescOf(src, dst)), 0, 0, 0), kInvalid);
    EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), kUntouched));
    EXPECT_EQ(AdeTestPeer::ToneTable(ade)[255], 255) << "the tone table was built";
    EXPECT_FALSE(AdeTestPeer::HoldsFlags(ade)) << "the flag map went with the treatment";
}

// The reused filter first takes a larger page with another brightness, contrast and gamma switch.
// A plane, flag or tone table left over from it would make the small page differ from that of the
// unused filter.
TEST(AdeProcess, PagesOfDifferentSizesAreIndependent) {
    for (const uint16_t bits : {uint16_t{8}, uint16_t{24}}) {
        TestPage large = ScanLike(90, 70, bits);
        TestPage small = ScanLike(13, 6, bits);
        TestPage outLarge(90, 70, bits), outSmall(13, 6, bits), fresh(13, 6, bits);
        CVRX_ADE reused, unused;
        vrxtest::ConfigureScanLike(reused, 1);
        vrxtest::ConfigureScanLike(unused, 1);
        ASSERT_EQ(reused.Process(large.bytes.data(), outLarge.bytes.data(), PageViewOf(DescOf(large, outLarge)), 5, 10, 1), kOk);
        ASSERT_EQ(reused.Process(small.bytes.data(), outSmall.bytes.data(), PageViewOf(DescOf(small, outSmall)), 0, 0, 0), kOk);
        ASSERT_EQ(unused.Process(small.bytes.data(), fresh.bytes.data(), PageViewOf(DescOf(small, fresh)), 0, 0, 0), kOk);
        EXPECT_EQ(outSmall.bytes, fresh.bytes) << bits << "-bit";
    }
}

TEST(AdeProcess, FlatPageWithClassificationComesOutFlat) {
    CVRX_ADE ade;
    vrxtest::ConfigureScanLike(ade, 1);
    // With sharpening off, only smoothing and the tone table could change a pixel, and the mean of
    // equal pixels is their own level.
    AdeTestPeer::Param(ade).sharpenStrength = 0;
    TestPage src(30, 20, 8, 140);
    TestPage dst(30, 20, 8);
    ASSERT_EQ(ade.Process(src.bytes.data(), dst.bytes.data(), PageViewOf(DescOf(src, dst)), 0, 0, 0), kOk);
    // Read after the page, because processing builds the table.
    const uint8_t level = AdeTestPeer::ToneTable(ade)[140];
    EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), level)) << "no detail, smoothing changes nothing";
}

TEST(AdeProcess, ObjectWhoseSetUpFailedStillProcessesSafely) {
    // Without a successful set-up the colour constants are all zero, so the
    // colour differences exceed the (empty) range the weights allow.
    for (const uint32_t classify : {0u, 1u}) {
        CVRX_ADE ade;
        // Init is not called; only the switches are set. The result code is checked but not the
        // pixels, as no particular output is defined for zero constants.
        AdeTestPeer::SetSwitches(ade, classify, 0);
        TestPage src = ScanLike(33, 21, 24);
        TestPage dst(33, 21, 24);
        EXPECT_EQ(ade.Process(src.bytes.data(), dst.bytes.data(), PageViewOf(DescOf(src, dst)), 0, 0, 0), kOk);
    }
}

// Every processor level the machine offers gives the portable loops' bytes:
// both depths, both classification switches, every sharpening kernel, on a
// page whose width leaves ragged tails for the wide loops.
TEST(AdeProcess, EveryCpuLevelGivesThePortableBytes) {
    for (const uint16_t bits : {uint16_t{8}, uint16_t{24}})
        for (const uint32_t classify : {0u, 1u})
            for (const int16_t kernel : {int16_t{0}, int16_t{1}, int16_t{2}}) {
                // 101 pixels leave 5 over after steps of 16 or 32, and the 303 bytes of a 24-bit
                // row leave 15.
                const TestPage src = ScanLike(101, 37, bits);
                // Filled by the portable level, which must be visited first: any level before it
                // would be compared with an empty vector.
                std::vector<uint8_t> portable;
                vrxtest::ForEveryCpuLevel([&](CpuLevel level) {
                    CVRX_ADE ade;
                    vrxtest::ConfigureScanLike(ade, classify);
                    AdeTestPeer::Param(ade).sharpenKernel = kernel;
                    // Each level starts from its own copy of the source, so no run can affect the
                    // input of the next.
                    TestPage copy = src;
                    TestPage dst(101, 37, bits, kUntouched);
                    // ASSERT returns from the lambda only, so the remaining levels still run after
                    // a failure.
                    ASSERT_EQ(ade.Process(copy.bytes.data(), dst.bytes.data(), PageViewOf(DescOf(copy, dst)), 3, 7, 1),
                              kOk);
                    if (level == CpuLevel::kPortable)
                        portable = dst.bytes;
                    else
                        EXPECT_EQ(dst.bytes, portable) << bits << "-bit, classify " << classify << ", kernel "
                                                       << kernel << ", level " << static_cast<int>(level);
                });
            }
}

}  // namespace
