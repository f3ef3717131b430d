// Tone table: identity, degenerate and constant middle segments, and knots
// outside the table.
#include <gtest/gtest.h>

#include <cstring>

#include "filters/hdbin/ToneTable.h"

namespace {

using vrx::BuildToneTable;
using vrx::HDbinToneCurve;

// Checks BuildToneTable by filling a 256-entry table from two knots and a gamma, then comparing
// entries with hand-worked values. Each test builds its curve here and passes it the table of a
// fresh Guarded, whose constructor sets known bytes first. Coordinates come in signed and are
// stored as uint16_t, so -20 is held as 65516; the expected values for such knots hold only if the
// builder reads them back as signed.
HDbinToneCurve Curve(int16_t x1, int16_t y1, int16_t x2, int16_t y2, double gamma) {
    return HDbinToneCurve{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                          static_cast<uint16_t>(y2), gamma, 0};
}

// A table inside a guard band, to see that nothing is written outside it.
struct Guarded {
    // The three byte arrays lie back to back, so a write up to 16 entries below or above the table
    // changes a guard byte; one further out goes unnoticed.
    uint8_t before[16];
    uint8_t table[256];
    uint8_t after[16];
    Guarded() {
        std::memset(before, 0xEE, sizeof before);
        std::memset(table, 0x11, sizeof table);
        std::memset(after, 0xEE, sizeof after);
    }
    bool GuardsIntact() const {
        for (int i = 0; i < 16; ++i)
            if (before[i] != 0xEE || after[i] != 0xEE) return false;
        return true;
    }
};

TEST(ToneTable, KnotsAtTheEndsWithGammaOneGiveTheIdentity) {
    Guarded g;
    ASSERT_EQ(BuildToneTable(Curve(0, 0, 255, 255, 1.0), g.table), vrx::kOk);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(g.table[i], i);
}

TEST(ToneTable, FlatMiddleSegment) {
    Guarded g;
    EXPECT_EQ(BuildToneTable(Curve(10, 100, 200, 100, 0.0), g.table), vrx::kInvalid) << "degenerate";
    ASSERT_EQ(BuildToneTable(Curve(10, 100, 200, 100, 1.0), g.table), vrx::kOk);
    for (int i = 11; i <= 200; ++i) EXPECT_EQ(g.table[i], 100) << i;
    EXPECT_EQ(g.table[5], 50) << "below the first knot: 5 * 100 / 10";
    EXPECT_EQ(g.table[255], 255) << "(255 - 200) * (155 / 55) + 100";
}

TEST(ToneTable, FallingMiddleWithFractionalGammaGivesZero) {
    Guarded g;
    ASSERT_EQ(BuildToneTable(Curve(50, 200, 150, 100, 2.0), g.table), vrx::kOk);
    // Starts at 51 because entry 50 belongs to the first segment.
    for (int i = 51; i <= 150; ++i) EXPECT_EQ(g.table[i], 0) << "a negative base to the power 0.5 is NaN: " << i;
}

TEST(ToneTable, KnotsOutsideTheTableWriteOnlyItsEntries) {
    const HDbinToneCurve curves[] = {
        Curve(-20, 0, 300, 255, 1.0),   // x1 < 0: nothing below it; x2 > 255: nothing above
        Curve(300, 255, 400, 255, 1.0), // the first segment covers the whole table
        Curve(-300, 0, -100, 50, 1.0),  // all three segments start below 0
        Curve(10, 20, 5, 40, 1.0),      // x2 < x1
    };
    for (const HDbinToneCurve& c : curves) {
        Guarded g;
        ASSERT_EQ(BuildToneTable(c, g.table), vrx::kOk);
        EXPECT_TRUE(g.GuardsIntact());
    }
    Guarded g;
    ASSERT_EQ(BuildToneTable(curves[0], g.table), vrx::kOk);
    // The fraction is dropped, not rounded: 15.9 is stored as 15.
    EXPECT_EQ(g.table[0], 15) << "the middle segment starts at 0: 20 * 255 / 320 = 15.9";
    EXPECT_EQ(g.table[255], 219) << "and ends at 255: 275 * 255 / 320 = 219.1";
    Guarded h;
    ASSERT_EQ(BuildToneTable(curves[3], h.table), vrx::kOk);
    EXPECT_EQ(h.table[5], 10) << "first segment 0..10: 5 * 2";
    // The first segment alone would give 8 * 2 = 16 here, so 42 proves the overwrite; entry 5 lies
    // below the last segment's start and keeps its 10.
    EXPECT_EQ(h.table[8], 42) << "the last segment (6..255) comes later and wins: 3 * 0.86 + 40";
}

}  // namespace
