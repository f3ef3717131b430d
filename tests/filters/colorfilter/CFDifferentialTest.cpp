// The colour filter against a plain per-pixel restatement of its rules, on
// many random set-ups: both records, every kind of mode, wrapping,
// overlapping and complement ranges, offsets and strengths, byte orders and
// weight sets, 8-bit and 1-bit pages, several pages on one object.
#include <gtest/gtest.h>

#include <vector>

#include "CFReference.h"
#include "CFTestPages.h"
#include "filters/colorfilter/CVRX_CF.h"

namespace {

using namespace vrx;
using vrxtest::TestPage;

// Runs random set-ups through CVRX_CF and through the reference in cfref, and requires the same
// result code and the same output bytes. Make draws one set-up and fills the filter and the
// reference from the same draws, so a field set on one side must be matched on the other. The test
// then sends three pages through that one filter. A single Random with a fixed seed feeds
// everything, so runs repeat exactly, and adding or removing a draw changes the cases after it.
struct Random {
    uint32_t state;
    uint32_t Next() {
        // Unsigned overflow wraps modulo 2^32, which the generator relies on. The low eight bits
        // are dropped, so Next returns at most 24 bits.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Both ends are included: In(10, 140) takes a remainder by 131 and adds 10. high must not be
    // below low.
    int32_t In(int32_t low, int32_t high) { return low + static_cast<int32_t>(Next() % uint32_t(high - low + 1)); }
};

struct Filter {
    CVRX_CF cf;
    cfref::Record ref;
    cfref::Settings refSettings;
    std::array<uint8_t, 256> tone{};
};

void Make(Filter& s, Random& rnd, uint32_t caseIndex) {
    // Only the record chosen here is filled, so recordSelect further down has to point at the same
    // one.
    const bool record3 = caseIndex % 2 == 0;
    cfref::Record& r = s.ref;
    r.isRecord3 = record3;
    CFPreset* presets = record3 ? s.cf.record3.presets : s.cf.record4.presets;
    for (uint32_t p = 0; p < kPresets; ++p) {
        int32_t from = rnd.In(-30, 330), to = from + rnd.In(10, 140);
        if (rnd.Next() % 4 == 0) to -= 360;  // stored wrapping: the decoder raised it
        // After this line hueTo lies 10 to 140 above hueFrom and may pass a full turn, as in 300
        // to 390.
        if (to < from) to += 360;
        presets[p].hueFrom = static_cast<int16_t>(from);
        presets[p].hueTo = to;
        presets[p].weightR = rnd.In(-50, 150) / 100.0;
        presets[p].weightG = rnd.In(-50, 150) / 100.0;
        presets[p].weightB = rnd.In(-50, 150) / 100.0;
        r.presets[p] = {from, to, presets[p].weightR, presets[p].weightG, presets[p].weightB};
    }
    r.minChroma = rnd.In(0, 40);
    r.minLuma = rnd.In(0, 60);
    r.speckLimit = rnd.In(0, 4);
    r.weights0 = {rnd.In(0, 6) / 10.0, rnd.In(3, 8) / 10.0, rnd.In(0, 3) / 10.0};
    r.weights1 = {rnd.In(-2, 12) / 10.0, rnd.In(-2, 12) / 10.0, rnd.In(-2, 12) / 10.0};
    if (record3) {
        CFRecord3& c = s.cf.record3;
        r.colorRatio = rnd.In(0, 30) / 100.0;
        r.fixedCut = rnd.In(0, 300);
        r.kneeGamma = rnd.In(2, 40) / 10.0;
        // A draw of 10 gives exactly 1.0, so the equality test is reliable here and no case runs
        // with that gamma.
        if (r.kneeGamma == 1.0) r.kneeGamma = 1.5;
        r.kneeA = rnd.In(1, 5);
        r.kneeB = rnd.In(1, 5);
        r.kneeC = rnd.In(0, 80);
        c.minChroma = uint16_t(r.minChroma), c.minLuma = uint16_t(r.minLuma), c.speckLimit = uint16_t(r.speckLimit);
        c.colorRatio = r.colorRatio, c.fixedCut = uint16_t(r.fixedCut), c.kneeGamma = r.kneeGamma;
        c.kneeA = uint16_t(r.kneeA), c.kneeB = uint16_t(r.kneeB), c.kneeC = uint16_t(r.kneeC);
        c.weights0 = r.weights0, c.weights1 = r.weights1;
    } else {
        CFRecord4& c = s.cf.record4;
        r.knee = rnd.In(0, 300);
        r.floor = rnd.In(0, 80);
        r.gamma1 = rnd.In(3, 25) / 10.0;
        r.gamma2 = rnd.In(3, 25) / 10.0;
        c.minChroma = uint16_t(r.minChroma), c.minLuma = uint16_t(r.minLuma), c.speckLimit = uint16_t(r.speckLimit);
        c.knee = uint16_t(r.knee), c.floor = uint16_t(r.floor), c.gamma1 = r.gamma1, c.gamma2 = r.gamma2;
        c.weights0 = r.weights0, c.weights1 = r.weights1;
    }
    const uint32_t modes[] = {1, 2, 4, 8, 16, 32, 64, 1023, 32767, 3, 5, 100, 32767, 7};
    cfref::Settings& st = s.refSettings;
    // Zero goes with record 3 and each value from 1 to 7 with record 4.
    st.recordSelect = record3 ? 0 : 1 + rnd.Next() % 7;
    st.mode = modes[rnd.Next() % (sizeof(modes) / sizeof(modes[0]))];
    const uint32_t used = 1 + rnd.Next() % 5;
    for (uint32_t k = 0; k < 5; ++k) {
        // Entries past the used ones keep their initial values. The copy loop below still
        // transfers all five, so both sides agree on them too.
        if (k >= used) continue;
        st.from[k] = rnd.In(-400, 500);
        // One range in five has ends exactly one turn apart, upwards or downwards. The others draw
        // both ends independently, so they may run backwards or span more than a turn.
        st.to[k] = rnd.Next() % 5 == 0 ? st.from[k] + 360 * (rnd.Next() % 2 == 0 ? 1 : -1) : rnd.In(-400, 500);
        st.offset[k] = rnd.In(-150, 150);
        st.strength[k] = rnd.In(-100, 150);
    }
    s.cf.settings.recordSelect = st.recordSelect;
    s.cf.settings.mode = st.mode;
    for (uint32_t k = 0; k < 5; ++k) {
        s.cf.settings.rangeFrom[k] = st.from[k];
        s.cf.settings.rangeTo[k] = st.to[k];
        s.cf.settings.rangeOffset[k] = st.offset[k];
        s.cf.settings.rangeStrength[k] = st.strength[k];
    }
    // About three entries in four map a value to itself, the rest to a random byte.
    for (uint32_t i = 0; i < 256; ++i) s.tone[i] = static_cast<uint8_t>(rnd.Next() % 4 == 0 ? rnd.Next() : i);
    std::copy(s.tone.begin(), s.tone.end(), s.cf.tables.tone);
    s.cf.weightSelect = rnd.Next() % 2;
    s.cf.byteOrder = rnd.Next() % 2;
}

TEST(CFDifferential, MatchesThePlainRulesOnRandomSetUps) {
    Random rnd{20261224};
    uint32_t compared = 0, failed = 0;
    for (uint32_t c = 0; c < 400; ++c) {
        // The filter is built per case, not per page. State that one page leaves behind would then
        // show up as a difference on the next, since the reference receives its inputs afresh on
        // each call.
        Filter s;
        Make(s, rnd, c);
        for (uint32_t page = 0; page < 3; ++page) {
            const uint32_t w = static_cast<uint32_t>(rnd.In(1, 61)), h = static_cast<uint32_t>(rnd.In(1, 47));
            const TestPage src = cftest::ColourPage(w, h, rnd.Next(), rnd.Next() % 4, 0x3C);
            const uint16_t bits = rnd.Next() % 2 == 0 ? 8 : 1;
            // Rows are rounded up to whole bytes and get 0 to 2 spare ones: 10 pixels take 10
            // bytes at 8 bits and 2 bytes at 1 bit, before the spare bytes.
            const uint32_t dstRow = (w * bits + 7) / 8 + rnd.Next() % 3;
            // Both buffers start with the same fill, so comparing them whole also covers bytes
            // that neither side writes.
            std::vector<uint8_t> dst(static_cast<size_t>(dstRow) * h, 0xA5), expected = dst;
            PageView v;
            v.src = {w, h, src.rowBytes, 24};
            v.dst = {w, h, dstRow, bits};
            const int32_t a0 = rnd.In(-20, 280);
            const Result got = s.cf.Process(src.bytes.data(), dst.data(), v, a0);
            const cfref::Page refPage{w, h, src.rowBytes, dstRow, bits, src.bytes.data()};
            const int want = cfref::Process(s.ref, s.refSettings, s.tone, s.cf.weightSelect, s.cf.byteOrder, refPage,
                                            a0, expected);
            ++compared;
            EXPECT_EQ(got, want) << "case " << c << ", page " << page << ", mode " << s.refSettings.mode;
            if (dst != expected) {
                ++failed;
                // The search needs no bound because the buffers have equal size and are known to
                // differ.
                size_t at = 0;
                while (dst[at] == expected[at]) ++at;
                // The byte index counts from the start of the buffer: with 62-byte rows, byte 130
                // is reported with row 2.
                ADD_FAILURE() << "byte " << at << " of row " << at / dstRow << ": " << int(dst[at]) << " not "
                              << int(expected[at]) << "; case " << c << ", page " << page << ", mode " << s.refSettings.mode << ", record "
                              << (s.ref.isRecord3 ? 3 : 4) << ", " << w << "x" << h << ", " << bits << "-bit";
            }
            // Stops at the sixth page with differing bytes to keep the log short. Differing result
            // codes alone do not count towards this.
            if (failed > 5) return;
        }
    }
    // 400 cases of three pages each, which shows that the loops ran to their end.
    EXPECT_EQ(compared, 1200u);
}

}  // namespace
