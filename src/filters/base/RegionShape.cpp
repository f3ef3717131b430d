// Detail estimates, hollow test, cross-section verdicts and mid-tone test.
#include "filters/base/RegionShape.h"

#include <algorithm>
#include <cmath>

namespace vrx {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kBandSlack = 1.1;        // detail allowed in the millimetre band, times its area
constexpr double kHollowCover = 0.35;     // largest share of the box a hollow region's detail covers
constexpr double kCountingShare = 0.75;   // share of cross-sections that decides a verdict
constexpr double kMidToneShare = 0.1;     // share of mid-tone pixels that rejects a line
constexpr int32_t kRunBase = 6;           // longest light or dark run: 2 * varianceWindow + this
constexpr uint32_t kLowByte = 0xFF;

// For every class-map byte: how many of its two codes are detailed.
struct DetailedPairs {
    uint8_t count[256] = {};
    constexpr DetailedPairs() {
        for (uint32_t pair = 0; pair < 256; ++pair)
            count[pair] = static_cast<uint8_t>(uint32_t{IsDetailedClass(static_cast<uint8_t>(pair >> kNibbleBits))} +
                                               uint32_t{IsDetailedClass(static_cast<uint8_t>(pair & kLowNibble))});
    }
};
constexpr DetailedPairs kDetailedPairs{};

// Detailed codes of a class-map row from column `low` to `high`, two codes a
// byte where both lie in the span.
uint64_t DetailedInRow(const uint8_t* classes, uint32_t low, uint32_t high) {
    uint64_t count = 0;
    uint64_t x = low;
    if ((x & 1u) != 0) count += IsDetailedClass(ClassInRow(classes, static_cast<uint32_t>(x++)));
    for (; x + 1 <= high; x += kClassesPerByte) count += kDetailedPairs.count[classes[x / kClassesPerByte]];
    if (x == high) count += IsDetailedClass(ClassInRow(classes, static_cast<uint32_t>(x)));
    return count;
}

enum class Tone { kInitial, kLight, kDark, kOther };

Tone ToneOf(uint8_t code) {
    switch (code) {
        case 6: case 8: case 10: return Tone::kLight;
        case 7: case 9: case 11: return Tone::kDark;
        default: return Tone::kOther;
    }
}

// One cross-section walked code by code.
struct CrossSection {
    Tone current = Tone::kInitial;
    Tone previous = Tone::kInitial;
    uint32_t transitions = 0;
    uint8_t pattern = 0;  // one bit per transition, 1 into light, oldest highest
    uint64_t light = 0;
    uint64_t dark = 0;
    uint32_t otherRuns = 0;
    uint64_t run = 0;
    uint64_t longestRun = 0;

    void Transition(uint8_t bit) {
        pattern = static_cast<uint8_t>(2 * pattern + bit);
        ++transitions;
    }

    void Add(uint8_t code) {
        const Tone tone = ToneOf(code);
        if (tone == Tone::kOther) {
            if (current != Tone::kOther) {
                previous = current;
                current = Tone::kOther;
                ++otherRuns;
                run = 0;
            }
            ++run;
            longestRun = std::max(longestRun, run);
            return;
        }
        const Tone opposite = tone == Tone::kLight ? Tone::kDark : Tone::kLight;
        const uint8_t bit = tone == Tone::kLight ? 1 : 0;
        (tone == Tone::kLight ? light : dark) += 1;
        if (current == opposite || current == Tone::kInitial) {
            previous = current;
            current = tone;
            Transition(bit);
        } else if (current == Tone::kOther) {
            if (previous != tone) Transition(bit);
            previous = Tone::kOther;
            current = tone;
        }
    }
};

// Tallies of the counting cross-sections.
struct SectionTally {
    uint32_t c0 = 0, c1 = 0, c2 = 0, c2a = 0, c2b = 0, c3a = 0, c3b = 0;

    void Add(const CrossSection& cs) {
        switch (cs.transitions) {
            case 0: ++c0; break;
            case 1: ++c1; break;
            case 2:
                ++c2;
                if (cs.pattern == 1) ++c2a;  // dark, then light
                if (cs.pattern == 2) ++c2b;  // light, then dark
                break;
            case 3:
                if (cs.pattern == 2) ++c3a;  // dark, light, dark
                if (cs.pattern == 5) ++c3b;  // light, dark, light
                break;
            default: break;
        }
    }

    uint32_t Verdict(uint64_t needed) const {
        const uint64_t flat = uint64_t{c1} + c0;
        if (c2a + flat >= needed || c2b + flat >= needed) return kKindEdge;
        if (c3a + c2 + flat >= needed || c3b + c2 + flat >= needed) return kKindLine;
        return kKindArea;
    }
};

// The outline's extent on one sampled line (a row or a column) and how to
// read a class code along it.
struct Extent {
    uint32_t low;
    uint32_t high;
    bool empty() const { return low > high; }
};

class ShapeReader {
public:
    ShapeReader(const CVRX_Base& base, const RegionRecord& r) : b_(base), r_(r), s_(base.step) {}

    uint64_t Width() const { return uint64_t{r_.right} - r_.left + 1; }
    uint64_t Height() const { return uint64_t{r_.bottom} - r_.top + 1; }

    // Calls f(extent, line) for each sampled row (byRows) or column.
    template <typename F>
    void ForEachSampled(bool byRows, F&& f) const {
        const uint32_t first = byRows ? r_.top : r_.left;
        const uint32_t last = byRows ? r_.bottom : r_.right;
        for (uint64_t v = first; v <= last; v += s_) {
            const auto line = static_cast<uint32_t>(v);
            const uint32_t k = line / s_;
            const Extent e = byRows ? Extent{b_.rowLeft[k], b_.rowRight[k]} : Extent{b_.colTop[k], b_.colBottom[k]};
            f(e, line);
        }
    }

    uint8_t CodeOn(bool byRows, uint32_t line, uint32_t position) const {
        return byRows ? b_.ClassAt(position, line) : b_.ClassAt(line, position);
    }

    // Detailed pixels between the extents, scaled by the box size over the
    // number of sampled lines.
    double Scaled(uint64_t count, bool byRows) const {
        const uint64_t span = byRows ? Height() : Width();
        const uint64_t sampled = byRows ? r_.bottom / s_ - r_.top / s_ + 1 : r_.right / s_ - r_.left / s_ + 1;
        return static_cast<double>(count) * static_cast<double>(span) / static_cast<double>(sampled);
    }

    double RowEstimate() const { return Scaled(RowDetail(), true); }

    // Whether the column estimate exceeds `limit`.  The columns are counted
    // one by one, and the count stops once its estimate is past the limit:
    // the estimate only grows with the count.
    bool ColumnEstimateExceeds(double limit) const {
        uint64_t count = 0;
        bool exceeds = false;
        ForEachSampled(false, [&](const Extent& e, uint32_t line) {
            if (exceeds || e.empty()) return;
            count += ColumnDetail(e, line);
            exceeds = Scaled(count, false) > limit;
        });
        return exceeds;
    }

    // Along each sampled row, between its extent.
    uint64_t RowDetail() const {
        uint64_t count = 0;
        ForEachSampled(true, [&](const Extent& e, uint32_t line) {
            if (!e.empty()) count += DetailedInRow(b_.ClassRow(line), e.low, e.high);
        });
        return count;
    }

    // Down a sampled column between its extent: one class-map row apart,
    // always the same nibble of a byte.
    uint64_t ColumnDetail(const Extent& e, uint32_t line) const {
        uint64_t count = 0;
        const size_t rowBytes = b_.classMapRowBytes;
        const uint8_t* pair = b_.ClassRow(e.low) + line / kClassesPerByte;
        const uint32_t shift = (line & 1u) != 0 ? 0 : kNibbleBits;
        for (uint64_t y = e.low; y <= e.high; ++y, pair += rowBytes)
            count += IsDetailedClass(static_cast<uint8_t>((*pair >> shift) & kLowNibble));
        return count;
    }

    uint32_t CrossSectionVerdict(bool byRows) const {
        const int64_t runLimit = 2 * int64_t{b_.baseParams.varianceWindow} + kRunBase;
        const double otherLimit = b_.resolution / kMillimetresPerInch;
        const uint64_t sections = (byRows ? uint64_t{r_.bottom} - r_.top : uint64_t{r_.right} - r_.left) / s_ + 1;
        const auto needed = static_cast<uint64_t>(kCountingShare * static_cast<double>(sections));
        SectionTally tally;
        ForEachSampled(byRows, [&](const Extent& e, uint32_t line) {
            CrossSection cs;
            if (!e.empty())
                for (uint64_t p = e.low; p <= e.high; ++p) cs.Add(CodeOn(byRows, line, static_cast<uint32_t>(p)));
            const bool counts = static_cast<int64_t>(cs.light) <= runLimit &&
                                static_cast<int64_t>(cs.dark) <= runLimit && cs.otherRuns <= 1 &&
                                !(static_cast<double>(cs.longestRun) > otherLimit);
            if (counts) tally.Add(cs);
        });
        return tally.Verdict(needed);
    }

    // Pixels of the box strictly between the dark and light limits.
    uint64_t MidTonePixels() const {
        const uint32_t dark = b_.baseParams.darkLimit & kLowByte;
        const uint32_t light = b_.baseParams.lightLimit & kLowByte;
        uint64_t count = 0;
        for (uint64_t y = r_.top; y <= r_.bottom; ++y)
            for (uint64_t x = r_.left; x <= r_.right; ++x) {
                const uint32_t g = b_.GrayAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                if (g > dark && g < light) ++count;
            }
        return count;
    }

private:
    const CVRX_Base& b_;
    const RegionRecord& r_;
    uint32_t s_;
};

}  // namespace

bool IsHollowRegion(const CVRX_Base& base, const RegionRecord& record) {
    const ShapeReader shape(base, record);
    const uint64_t w = shape.Width();
    const uint64_t h = shape.Height();
    const auto millimetre = static_cast<uint64_t>(std::floor(base.resolution / kMillimetresPerInch + 0.5));
    const uint64_t band = std::min({w, millimetre, h});
    const double bandLimit = kBandSlack * static_cast<double>(band) * static_cast<double>(w + h - band);
    const double coverLimit = kHollowCover * static_cast<double>(w) * static_cast<double>(h);
    // Hollow when the smaller of the row and column estimates is within
    // both limits: so when the row estimate is, and otherwise when the
    // column estimate is within each limit the row estimate passes.
    const double rows = shape.RowEstimate();
    if (rows <= bandLimit && rows <= coverLimit) return true;
    const double passed = rows > bandLimit && rows > coverLimit ? std::min(bandLimit, coverLimit)
                          : rows > bandLimit                    ? bandLimit
                                                                : coverLimit;
    return !shape.ColumnEstimateExceeds(passed);
}

bool KeepRegionShape(const CVRX_Base& base, RegionRecord& record) {
    if (!IsHollowRegion(base, record)) {
        record.kind = kKindArea;
        return true;
    }
    const ShapeReader shape(base, record);
    const uint64_t w = shape.Width();
    const uint64_t h = shape.Height();
    const bool columnsFirst = w > h;
    for (bool byRows : {!columnsFirst, columnsFirst}) {
        record.kind = std::max(record.kind, shape.CrossSectionVerdict(byRows));
        if (record.kind == kKindEdge) break;
    }
    const double wd = static_cast<double>(w);
    const double hd = static_cast<double>(h);
    switch (record.kind) {
        case kKindEdge: return false;
        case kKindLine: return shape.MidTonePixels() < static_cast<uint64_t>(kMidToneShare * wd * hd);
        default: return true;
    }
}

}  // namespace vrx
