// The colour filter's page pipeline on CVRX_CF itself: descriptor checks,
// the mode dispatch, failures, and sequences of pages on one object.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CFTestPages.h"
#include "EveryCpuLevel.h"
#include "FailureWalk.h"
#include "core/CpuLevel.h"
#include "filters/colorfilter/CVRX_CF.h"

namespace {

using namespace vrx;
using vrxtest::TestPage;

// Runs whole pages through CVRX_CF::Process and checks the result code, the destination bytes and
// the state left on the object. Configure fills both records, the tone table and the settings
// directly, ViewOf describes a source and a destination page, and Process then takes the buffers,
// that view and the threshold argument. kPaths lists the mode and record combinations that several
// tests repeat. Destination pages start out filled with one marker byte, so a test can tell the
// bytes Process wrote from those it left alone, padding included.
constexpr uint8_t kUntouched = 0xA5;

// A destination page whose rows hold every pixel (1-bit rows rounded up)
// plus `padding` bytes.
TestPage Dst(uint32_t w, uint32_t h, uint16_t bits, uint8_t fill = kUntouched, uint32_t padding = 0) {
    // A 1-bit row whose width is not a multiple of 8 gets one more byte for its last pixels. A
    // width of 50 needs 6 bytes plus 2 bits, so with one byte of padding the row is 8 bytes long.
    return TestPage(w, h, bits, fill, bits == 1 && w % 8 != 0 ? padding + 1 : padding);
}

PageView ViewOf(const TestPage& src, const TestPage& dst) {
    PageView v;
    v.src = {src.width, src.height, src.rowBytes, src.bits};
    v.dst = {dst.width, dst.height, dst.rowBytes, dst.bits};
    return v;
}

// The three weights of a preset add up to 1, so a neutral gray keeps its value whichever preset
// converts it: preset 4 has 0.5, 0.3 and 0.2. They still differ between presets, so using the
// wrong one can show in the output.
void SlicePresets(CFPreset (&presets)[kPresets]) {
    for (uint32_t p = 0; p < kPresets; ++p) {
        presets[p].hueFrom = static_cast<int16_t>(36 * p);
        presets[p].hueTo = static_cast<int32_t>(36 * p + 36);
        presets[p].weightR = 0.9 - 0.1 * p;
        presets[p].weightG = 0.1 + 0.05 * p;
        presets[p].weightB = 0.05 * p;
    }
}

// The fields both records share: red (preset 0, hues 300 to 390) and blue
// (preset 2, 60 to 140) presets among slices, the limits and the weights.
template <class Record>
void SharedFields(Record& r) {
    SlicePresets(r.presets);
    // The end lies past 360 so that the range runs through red without a break: a hue of 20 is
    // matched as 380. Preset 2, widened below, overlaps slices 1 and 3, for example at hue 65.
    r.presets[0].hueFrom = 300;
    r.presets[0].hueTo = 390;
    r.presets[2].hueFrom = 60;
    r.presets[2].hueTo = 140;
    r.minChroma = 20;
    r.minLuma = 10;
    r.speckLimit = 1;
    r.weights0 = {0.3, 0.6, 0.1};
    r.weights1 = {0.2, 0.7, 0.1};
}

// An object as set-up would leave it, with working records whose knee and
// floor curves change the coloured pixels.
void Configure(CVRX_CF& cf, uint32_t recordSelect, uint32_t mode) {
    SharedFields(cf.record3);
    cf.record3.colorRatio = 0.5;
    cf.record3.fixedCut = 180;
    cf.record3.kneeGamma = 2.0;
    cf.record3.kneeA = 2;
    cf.record3.kneeB = 1;
    cf.record3.kneeC = 10;
    SharedFields(cf.record4);
    cf.record4.knee = 60;
    cf.record4.floor = 30;
    cf.record4.gamma1 = 0.8;
    cf.record4.gamma2 = 1.5;
    for (uint32_t i = 0; i < 256; ++i) cf.tables.tone[i] = static_cast<uint8_t>(i);
    cf.settings = CFSettings{};
    cf.settings.recordSelect = recordSelect;
    cf.settings.mode = mode;
    const int32_t from[] = {300, 60, 340, 0, 0}, to[] = {30, 140, 20, 0, 0};
    const int32_t offset[] = {10, -20, 30, 0, 0}, strength[] = {40, -30, 80, 0, 0};
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        cf.settings.rangeFrom[k] = from[k];
        cf.settings.rangeTo[k] = to[k];
        cf.settings.rangeOffset[k] = offset[k];
        cf.settings.rangeStrength[k] = strength[k];
    }
}

bool HoldsNoBuffer(const CVRX_CF& cf) {
    return !cf.presetMap && !cf.rangeMap && !cf.luma && !cf.colorCopy && !cf.grayOut;
}

struct PathCase {
    const char* what;
    uint32_t recordSelect, mode;
};
// Modes 64 and 16 each work with one preset, mode 3 with the hue ranges, 1023 with the full circle
// and 32767 with the hues outside the given ranges. The recordSelect of 5 checks that record 4 is
// picked by other nonzero values than 1.
const PathCase kPaths[] = {
    {"single, record 3", 0, 64}, {"single, record 4", 1, 16}, {"multi, record 3", 0, 3},
    {"multi, record 4", 5, 3},   {"every hue", 0, 1023},      {"complement, record 4", 1, 32767},
};

TEST(CFProcess, DescriptorChecksComeFirst) {
    CVRX_CF cf;
    Configure(cf, 0, 64);
    const TestPage src = cftest::ColourPage(20, 10);
    struct Case {
        const char* what;
        void (*change)(PageView&);
        Result expected;
    };
    // Each case breaks one thing in an otherwise valid view. A 20-pixel source row takes 60 bytes,
    // so 59 is one short, as is 19 for the 8-bit destination. The zero sizes are set on both sides
    // so that the pages still agree, and they must give kOutOfMemory, not kInvalid.
    const Case cases[] = {
        {"24 to 24 bits", [](PageView& v) { v.dst.bitCount = 24; }, kInvalid},
        {"8-bit source", [](PageView& v) { v.src.bitCount = 8; }, kInvalid},
        {"2-bit destination", [](PageView& v) { v.dst.bitCount = 2; }, kInvalid},
        {"widths differ", [](PageView& v) { v.dst.width = 19; }, kInvalid},
        {"heights differ", [](PageView& v) { v.dst.height = 11; }, kInvalid},
        {"source rows below three bytes a pixel", [](PageView& v) { v.src.rowBytes = 59; }, kInvalid},
        {"destination rows below a row", [](PageView& v) { v.dst.rowBytes = 19; }, kInvalid},
        {"zero width", [](PageView& v) { v.src.width = v.dst.width = 0; }, kOutOfMemory},
        {"zero height", [](PageView& v) { v.src.height = v.dst.height = 0; }, kOutOfMemory},
    };
    for (const Case& c : cases) {
        TestPage dst = Dst(20, 10, 8, kUntouched);
        PageView v = ViewOf(src, dst);
        c.change(v);
        EXPECT_EQ(cf.Process(src.bytes.data(), dst.bytes.data(), v, 0), c.expected) << c.what;
        EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), kUntouched)) << c.what;
    }

    // Mode 0 fails after the threshold is stored.
    cf.settings.mode = 0;
    TestPage bits = Dst(20, 10, 1, kUntouched);
    EXPECT_EQ(cf.Process(src.bytes.data(), bits.bytes.data(), ViewOf(src, bits), 128), kInvalid);
    // The argument 128 becomes (128 / 255) to the power 5/9, times 255, which is 173.9 and is cut
    // to 173.
    EXPECT_EQ(cf.binThreshold, 173u);
    EXPECT_EQ(bits.bytes, std::vector<uint8_t>(bits.bytes.size(), kUntouched));
}

TEST(CFProcess, EveryFailedAllocationGives256AndLeavesNothingBehind) {
    const TestPage src = cftest::ColourPage(41, 29, 3);
    for (const PathCase& path : kPaths) {
        for (const uint16_t bits : {uint16_t{8}, uint16_t{1}}) {
            CVRX_CF clean;
            Configure(clean, path.recordSelect, path.mode);
            TestPage expected = Dst(41, 29, bits, kUntouched);
            ASSERT_EQ(clean.Process(src.bytes.data(), expected.bytes.data(), ViewOf(src, expected), 90), kOk);

            std::unique_ptr<CVRX_CF> cf;
            TestPage dst = Dst(41, 29, bits, kUntouched);
            vrxtest::FailureWalk walk;
            walk.what = std::string(path.what) + ", " + std::to_string(bits) + "-bit";
            walk.create = [&] {
                cf = std::make_unique<CVRX_CF>();
                Configure(*cf, path.recordSelect, path.mode);
            };
            // The destination is refilled before the call because the attempts share one page;
            // otherwise bytes from an earlier run could satisfy or spoil the untouched and correct
            // checks. The buffer check sits here so that it applies to failed and successful
            // attempts alike.
            walk.process = [&] {
                std::fill(dst.bytes.begin(), dst.bytes.end(), kUntouched);
                const Result r = cf->Process(src.bytes.data(), dst.bytes.data(), ViewOf(src, dst), 90);
                EXPECT_TRUE(HoldsNoBuffer(*cf)) << walk.what << ": every work buffer released";
                return r;
            };
            walk.untouched = [&] { return dst.bytes == std::vector<uint8_t>(dst.bytes.size(), kUntouched); };
            walk.correct = [&] { return dst.bytes == expected.bytes; };
            walk.destroy = [&] { cf.reset(); };
            walk.outOfMemory = kOutOfMemory;
            EXPECT_GE(vrxtest::RunFailureWalk(walk), 5u) << walk.what << ": maps, luma, speck copy, colour copy, gray page";
        }
    }
}

TEST(CFProcess, UnusableKneeCurveFailsOnlyWhenAPageNeedsIt) {
    const TestPage src = cftest::ColourPage(30, 20);
    for (const uint32_t mode : {64u, 3u}) {
        CVRX_CF cf;
        Configure(cf, 0, mode);
        // A kneeA of 0 makes the curve impossible to compute, since the formula divides by it. The
        // share of coloured pixels lies between 0 and 1, so a colorRatio of 0.0 is met by any page
        // and 2.0 by none, which switches the need for the curve off and on.
        cf.record3.kneeA = 0;
        cf.record3.colorRatio = 0.0;  // enough colour: automatic cuts, no re-toning
        TestPage dst = Dst(30, 20, 8, kUntouched);
        EXPECT_EQ(cf.Process(src.bytes.data(), dst.bytes.data(), ViewOf(src, dst), 0), kOk) << mode;
        cf.record3.colorRatio = 2.0;  // never enough: fixed cut, re-toning
        std::fill(dst.bytes.begin(), dst.bytes.end(), kUntouched);
        EXPECT_EQ(cf.Process(src.bytes.data(), dst.bytes.data(), ViewOf(src, dst), 0), kInvalid) << mode;
        EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), kUntouched)) << mode;
        EXPECT_TRUE(HoldsNoBuffer(cf));
    }
}

// Output of one page on a fresh object.
std::vector<uint8_t> RunOnce(const TestPage& src, uint16_t bits, void (*setUp)(CVRX_CF&), int32_t a0 = 0) {
    CVRX_CF cf;
    setUp(cf);
    // The padding of 2 makes the returned rows width + 2 bytes long for 8-bit pages. Callers that
    // index the result or compare it with a page of their own must use the same row length.
    TestPage dst(src.width, src.height, bits, kUntouched, 2);
    EXPECT_EQ(cf.Process(src.bytes.data(), dst.bytes.data(), ViewOf(src, dst), a0), kOk);
    return dst.bytes;
}

TEST(CFProcess, EveryHueModeRewritesTheSettingsAndClearsStrengths) {
    const TestPage src = cftest::ColourPage(40, 30, 5);
    CVRX_CF cf;
    Configure(cf, 9, 1023);
    TestPage dst = Dst(40, 30, 8);
    ASSERT_EQ(cf.Process(src.bytes.data(), dst.bytes.data(), ViewOf(src, dst), 0), kOk);
    EXPECT_EQ(cf.settings.recordSelect, 1u);
    EXPECT_EQ(cf.settings.rangeTo[0], 360);
    EXPECT_EQ(cf.settings.rangeStrength[0], 0);
    EXPECT_EQ(cf.settings.rangeFrom[1], 0);

    // Configure is called for its records and tables, then its settings are replaced by a single
    // range from 0 to 360 in mode 3. The lambda captures nothing, as RunOnce takes a plain
    // function pointer.
    auto plainFullCircle = [](CVRX_CF& c) {
        Configure(c, 1, 3);
        c.settings = CFSettings{};
        c.settings.recordSelect = 1;
        c.settings.mode = 3;
        c.settings.rangeTo[0] = 360;
    };
    EXPECT_EQ(RunOnce(src, 8, [](CVRX_CF& c) { Configure(c, 9, 1023); }), RunOnce(src, 8, plainFullCircle));
}

TEST(CFProcess, ComplementIsTheSameOnEveryPage) {
    const TestPage src = cftest::ColourPage(40, 30, 7);
    for (const uint32_t recordSelect : {0u, 1u}) {
        CVRX_CF cf;
        Configure(cf, recordSelect, 32767);
        cf.settings = CFSettings{};
        cf.settings.recordSelect = recordSelect;
        cf.settings.mode = 32767;
        cf.settings.rangeFrom[0] = 30, cf.settings.rangeTo[0] = 90;
        // The complement is expected to drop the offset and strength, which is why the comparison
        // object leaves both at 0. Carried over, they could move the cut or the curve and change
        // the weights.
        cf.settings.rangeOffset[0] = 50, cf.settings.rangeStrength[0] = 90;
        const CFSettings given = cf.settings;

        // The complement (90, 30) with offset and strength 0, as ordinary ranges.
        CVRX_CF direct;
        Configure(direct, recordSelect, 3);
        direct.settings = CFSettings{};
        direct.settings.recordSelect = recordSelect;
        direct.settings.mode = 3;
        direct.settings.rangeFrom[0] = 90, direct.settings.rangeTo[0] = 30;
        TestPage expected = Dst(40, 30, 8);
        ASSERT_EQ(direct.Process(src.bytes.data(), expected.bytes.data(), ViewOf(src, expected), 0), kOk);

        // Repeating the page shows whether the complement was written back into the settings. If
        // it were, the second page would take the complement of (90, 30) and select 30 to 90
        // again.
        for (int page = 0; page < 3; ++page) {
            TestPage dst = Dst(40, 30, 8);
            ASSERT_EQ(cf.Process(src.bytes.data(), dst.bytes.data(), ViewOf(src, dst), 0), kOk);
            EXPECT_EQ(dst.bytes, expected.bytes) << "record " << 3 + recordSelect << ", page " << page;
        }
        EXPECT_EQ(cf.settings.rangeFrom[0], given.rangeFrom[0]);
        EXPECT_EQ(cf.settings.rangeTo[0], given.rangeTo[0]) << "the caller's ranges stay";
    }
}

TEST(CFProcess, WrappedRangesDoNotCompoundOverPages) {
    const TestPage src = cftest::ColourPage(40, 30, 11);
    auto wrapped = [](CVRX_CF& c) {
        Configure(c, 0, 3);
        // The end lies below the start, so one turn is added and 10 becomes 370. Were that stored
        // in the settings, the next page would find 370 still below 500 and raise it to 730,
        // giving another range.
        c.settings.rangeFrom[0] = 500, c.settings.rangeTo[0] = 10;  // (500, 370): hues 140 to 10
    };
    const std::vector<uint8_t> first = RunOnce(src, 8, wrapped);
    CVRX_CF cf;
    wrapped(cf);
    for (int page = 0; page < 3; ++page) {
        TestPage dst = Dst(40, 30, 8, kUntouched, 2);
        ASSERT_EQ(cf.Process(src.bytes.data(), dst.bytes.data(), ViewOf(src, dst), 0), kOk);
        EXPECT_EQ(dst.bytes, first) << page;
    }
}

TEST(CFProcess, SourcePaddingIsNeverReadAsPixels) {
    for (const PathCase& path : kPaths) {
        const TestPage tight = cftest::ColourPage(23, 17, 2);
        TestPage padded = cftest::ColourPage(23, 17, 2, 5, 0xEE);
        CVRX_CF a, b;
        Configure(a, path.recordSelect, path.mode);
        Configure(b, path.recordSelect, path.mode);
        TestPage outA = Dst(23, 17, 8), outB = Dst(23, 17, 8);
        ASSERT_EQ(a.Process(tight.bytes.data(), outA.bytes.data(), ViewOf(tight, outA), 0), kOk);
        ASSERT_EQ(b.Process(padded.bytes.data(), outB.bytes.data(), ViewOf(padded, outB), 0), kOk);
        EXPECT_EQ(outA.bytes, outB.bytes) << path.what;
    }
}

TEST(CFProcess, PathsChangeTheColouredPixelsAndOneBitFollowsTheGrayPage) {
    const TestPage src = cftest::ColourPage(50, 40, 4);
    auto ordinary = [](CVRX_CF& c) {
        Configure(c, 0, 64);
        // The chroma of an 8-bit pixel stays below 181, so a limit of 1000 leaves no pixel
        // coloured and the page gets just the ordinary conversion. Both records share their
        // weights, so this one baseline serves the record 4 paths too.
        c.record3.minChroma = 1000;  // nothing coloured enough
    };
    const std::vector<uint8_t> plain = RunOnce(src, 8, ordinary);
    for (const PathCase& path : kPaths) {
        CVRX_CF cf;
        Configure(cf, path.recordSelect, path.mode);
        TestPage gray = Dst(50, 40, 8), bits = Dst(50, 40, 1, kUntouched, 1);
        ASSERT_EQ(cf.Process(src.bytes.data(), gray.bytes.data(), ViewOf(src, gray), 0), kOk);
        ASSERT_EQ(cf.Process(src.bytes.data(), bits.bytes.data(), ViewOf(src, bits), 150), kOk);
        size_t changed = 0;
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 50; ++x) {
                // The baseline came from RunOnce, so its rows are 50 + 2 bytes long. In the 1-bit
                // page the leftmost pixel is the highest bit: pixel 10 is bit 5 of byte 1.
                changed += gray.Gray(x, y) != plain[y * 52 + x];
                const bool white = (bits.bytes[y * bits.rowBytes + x / 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(white, gray.Gray(x, y) >= cf.binThreshold) << path.what << " " << x << "," << y;
            }
        EXPECT_GT(changed, 30u) << path.what;
        for (uint32_t y = 0; y < 40; ++y) {
            // The last 2 of the 50 pixels take the top two bits of byte 6, and the mask 0x3F picks
            // the six bits that follow, which must be 0. Byte 7 is padding and must keep the
            // marker.
            EXPECT_EQ(bits.bytes[y * bits.rowBytes + 6] & 0x3F, 0) << "bits after the last pixel";
            EXPECT_EQ(bits.bytes[y * bits.rowBytes + 7], kUntouched);
        }
    }
}

TEST(CFProcess, PagesOfDifferentSizesAreIndependent) {
    for (const PathCase& path : kPaths) {
        const TestPage large = cftest::ColourPage(90, 70, 8), small = cftest::ColourPage(13, 6, 9);
        CVRX_CF reused, fresh;
        Configure(reused, path.recordSelect, path.mode);
        Configure(fresh, path.recordSelect, path.mode);
        // The first page is larger and 1-bit, with another threshold argument, so that sizes or
        // map contents kept from it could disturb the small 8-bit page that follows.
        TestPage outLarge = Dst(90, 70, 1), outSmall = Dst(13, 6, 8), outFresh = Dst(13, 6, 8);
        ASSERT_EQ(reused.Process(large.bytes.data(), outLarge.bytes.data(), ViewOf(large, outLarge), 200), kOk);
        ASSERT_EQ(reused.Process(small.bytes.data(), outSmall.bytes.data(), ViewOf(small, outSmall), 0), kOk);
        ASSERT_EQ(fresh.Process(small.bytes.data(), outFresh.bytes.data(), ViewOf(small, outFresh), 0), kOk);
        EXPECT_EQ(outSmall.bytes, outFresh.bytes) << path.what;
    }
}

TEST(CFProcess, EveryProcessorLevelGivesTheSamePages) {
    // Wide enough for full vector blocks and a short last one, with padding
    // and the red-last byte order.
    const TestPage src = cftest::ColourPage(301, 23, 9, 5);
    for (const PathCase& path : kPaths)
        for (const uint16_t bits : {uint16_t{8}, uint16_t{1}}) {
            std::vector<uint8_t> portable;
            // The portable level has to be visited first: its output becomes the reference, and a
            // level run before it would be compared with an empty vector.
            vrxtest::ForEveryCpuLevel([&](CpuLevel level) {
                CVRX_CF cf;
                Configure(cf, path.recordSelect, path.mode);
                cf.byteOrder = 1;
                TestPage dst = Dst(301, 23, bits);
                ASSERT_EQ(cf.Process(src.bytes.data(), dst.bytes.data(), ViewOf(src, dst), 100), kOk) << path.what;
                if (level == CpuLevel::kPortable)
                    portable = dst.bytes;
                else
                    EXPECT_EQ(dst.bytes, portable) << path.what << ", " << bits << "-bit, level " << static_cast<int>(level);
            });
        }
}

TEST(CFProcess, ExtremeSettingsAndRecordsStayDefined) {
    // Ranges, offsets and strengths at the ends of 32 bits, and records at
    // the ends of their words: every page ends with a result, whatever it is.
    const TestPage src = cftest::ColourPage(19, 13, 12);
    const int32_t extremes[] = {INT32_MIN, -361, -1, 0, 359, 360, 720, INT32_MAX};
    for (const uint32_t recordSelect : {0u, 1u})
        for (const uint32_t mode : {64u, 3u, 1023u, 32767u}) {
            CVRX_CF cf;
            Configure(cf, recordSelect, mode);
            // The multipliers 3, 5 and 7 share no factor with 8, so the five ranges get five
            // different values in each field. Range 0 runs from INT32_MIN to -361 and range 3 from
            // -361 to INT32_MIN, so both orders occur. The mode shifts where offsets and strengths
            // begin.
            for (uint32_t k = 0; k < kHueRanges; ++k) {
                cf.settings.rangeFrom[k] = extremes[(k * 3) % 8];
                cf.settings.rangeTo[k] = extremes[(k * 5 + 1) % 8];
                cf.settings.rangeOffset[k] = extremes[(k + 7 * mode) % 8];
                cf.settings.rangeStrength[k] = extremes[(k * 7 + mode) % 8];
            }
            cf.record3.fixedCut = 65535;
            cf.record3.kneeA = 1;
            cf.record3.kneeB = 65535;
            cf.record3.kneeC = 65535;
            cf.record3.kneeGamma = 3276.7;
            cf.record3.colorRatio = 2.0;
            cf.record4.knee = 65535;
            cf.record4.floor = 65535;
            cf.record4.gamma1 = -3276.8;
            cf.record4.gamma2 = 3276.7;
            // Preset weights are stored in hundredths, the ordinary weights and the exponents in
            // tenths, so the 16-bit limits 32767 and -32768 appear here as 327.67, 3276.7 and
            // -3276.8.
            for (CFPreset& p : cf.record4.presets) p.weightR = p.weightG = p.weightB = 327.67;
            cf.record4.weights0 = {3276.7, -3276.8, 3276.7};
            TestPage dst = Dst(19, 13, 8);
            const Result r = cf.Process(src.bytes.data(), dst.bytes.data(), ViewOf(src, dst), INT32_MIN);
            EXPECT_TRUE(r == kOk || r == kInvalid) << recordSelect << " " << mode;
            EXPECT_TRUE(HoldsNoBuffer(cf));
        }
}

}  // namespace
