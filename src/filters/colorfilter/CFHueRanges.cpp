// Canonical ranges, their complement and per-mask means (see CFHueRanges.h).
#include "filters/colorfilter/CFHueRanges.h"

namespace vrx {

namespace {

constexpr int64_t kUnusedBound = -1;

// The remainder takes the sign of v, so a negative one is raised by a turn: -30 gives 330, and 360
// gives 0.
int32_t ReduceDegree(int32_t v) {
    const int32_t r = v % kDegrees;
    return r < 0 ? r + kDegrees : r;
}

// Both ends count as inside, so 0..30 and 30..60 meet.
bool Meet(int64_t fromA, int64_t toA, int64_t fromB, int64_t toB) { return fromA <= toB && fromB <= toA; }

// Bounds may run past 360, so each range is also tried one turn higher: 5..20 meets 350..370 only
// as 365..380.
bool Overlap(const PageRanges& r, uint32_t j, uint32_t k) {
    return Meet(r.from[j], r.to[j], r.from[k], r.to[k]) ||
           Meet(r.from[j] + kDegrees, r.to[j] + kDegrees, r.from[k], r.to[k]) ||
           Meet(r.from[j], r.to[j], r.from[k] + kDegrees, r.to[k] + kDegrees);
}

}  // namespace

bool PageRanges::MaskEnabled(uint32_t mask) const {
    for (uint32_t k = 0; k < kHueRanges; ++k)
        if (InMask(mask, k) && enabled[k] == 0) return false;
    return true;
}

// Bounds are copied as they stand; NormalizeRanges must still run to set enabled and overlap.
PageRanges RangesOfSettings(const CFSettings& s) {
    PageRanges r;
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        r.from[k] = s.rangeFrom[k];
        r.to[k] = s.rangeTo[k];
        r.offset[k] = s.rangeOffset[k];
        r.strength[k] = s.rangeStrength[k];
    }
    return r;
}

PageRanges ComplementOfSettings(const CFSettings& s) {
    bool marked[kDegrees];
    for (bool& m : marked) m = true;
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        const int32_t from = ReduceDegree(s.rangeFrom[k]);
        const int32_t to = ReduceDegree(s.rangeTo[k]);
        // Different bounds on the same degree, such as 0 and 360, cover the full circle and leave
        // nothing marked; equal bounds are an empty range.
        if (from == to) {
            if (s.rangeFrom[k] != s.rangeTo[k])
                for (bool& m : marked) m = false;
            continue;
        }
        // The walk wraps through 0 and leaves the end marked: 350 to 10 clears 350..359 and 0..9.
        for (int32_t d = from; d != to; d = (d + 1) % kDegrees) marked[d] = false;
    }

    // Maximal runs of marked degrees a .. b - 1 as (a, b); one that reaches
    // 359 ends at 0.
    struct Run {
        int32_t start, end;
    };
    // Ranges cut from a circle leave at most as many gaps as there are ranges; the cut at degree 0
    // can split one more.
    Run runs[kHueRanges + 1];
    uint32_t count = 0;
    for (int32_t d = 0; d < kDegrees;) {
        if (!marked[d]) {
            ++d;
            continue;
        }
        const int32_t start = d;
        while (d < kDegrees && marked[d]) ++d;
        if (count < kHueRanges + 1) runs[count++] = Run{start, d % kDegrees};
    }
    // Runs touching on both sides of 0 are one gap: 0..10 and 350..0 become 350..10. A lone run
    // over all degrees ends at 360, because NormalizeRanges would disable 0..0.
    if (count > 0 && runs[0].start == 0 && runs[count - 1].end == 0) {
        if (count == 1) {
            runs[0].end = kDegrees;
        } else {
            runs[0].start = runs[count - 1].start;
            --count;
        }
    }

    PageRanges r;
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        // Equal bounds make NormalizeRanges disable the unused slots.
        r.from[k] = k < count ? runs[k].start : kUnusedBound;
        r.to[k] = k < count ? runs[k].end : kUnusedBound;
    }
    return r;
}

void NormalizeRanges(PageRanges& r) {
    for (uint32_t k = 0; k < kHueRanges; ++k) {
        int64_t& from = r.from[k];
        int64_t& to = r.to[k];
        r.enabled[k] = !((from == 0 && to == 0) || from == to);
        if (!r.enabled[k]) continue;
        const int64_t span = from > to ? from - to : to - from;
        // A full turn in either direction, such as 90..450, becomes 0..360; otherwise a falling
        // pair wraps, so 350..10 is held as 350..370.
        if (span == kDegrees) {
            from = 0;
            to = kDegrees;
        } else if (to < from) {
            to += kDegrees;
        }
    }
    r.overlap = 0;
    for (uint32_t j = 0; j < kHueRanges; ++j)
        for (uint32_t k = j + 1; k < kHueRanges; ++k)
            if (r.enabled[j] && r.enabled[k] && Overlap(r, j, k)) r.overlap = 1;
}

double MaskMean(const double (&values)[kHueRanges], uint32_t mask) {
    double sum = 0.0;
    uint32_t n = 0;
    for (uint32_t k = 0; k < kHueRanges; ++k)
        if (((mask >> k) & 1u) != 0) {
            sum += values[k];
            ++n;
        }
    switch (n) {
        case 1: return sum;
        case 2: return sum * 0.5;
        case 3: return sum / 3.0;
        case 4: return sum * 0.25;
        // Five ranges, or an empty mask, whose sum of 0 gives 0.
        default: return sum / 5.0;
    }
}

}  // namespace vrx
