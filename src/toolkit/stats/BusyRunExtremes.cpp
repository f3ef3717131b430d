// Side of the edge for runs of busy pixels (see BusyRunExtremes.h).
#include "toolkit/stats/BusyRunExtremes.h"

#include <algorithm>
#include <cstddef>

#include "toolkit/stats/CFilterVarianceFlag.h"

namespace vrx {

namespace {
constexpr int16_t kRowWeight[BusyRunExtremes::kSpan] = {69, 67, 65, 64, 65, 67, 69};
// p * wr * wc / 4096 as the high half of (p * wr) * (16 * wc): the same integer.
constexpr uint32_t kColumnScale[BusyRunExtremes::kSpan] = {16 * 69, 16 * 67, 16 * 65, 16 * 64,
                                                           16 * 65, 16 * 67, 16 * 69};
constexpr uint32_t kHighHalfShift = 16;
constexpr int16_t kLargestGray = 255;
// most[c] = max p, fewest[c] = min p * wr over the seven rows, for columns
// first .. end - 1.  The outputs are the object's own buffers, which nothing
// else reaches; __restrict lets the loop vectorise without alias tests.
void SummariseColumnRange(const uint8_t* const* rows, int32_t first, int32_t end, int16_t* __restrict most,
                          int16_t* __restrict fewest) {
    const uint8_t* const r0 = rows[0];
    const uint8_t* const r1 = rows[1];
    const uint8_t* const r2 = rows[2];
    const uint8_t* const r3 = rows[3];
    const uint8_t* const r4 = rows[4];
    const uint8_t* const r5 = rows[5];
    const uint8_t* const r6 = rows[6];
    const auto weighted = [](uint8_t p, int16_t weight) { return static_cast<int16_t>(p * weight); };
    for (int32_t c = first; c < end; ++c) {
        most[c] = static_cast<int16_t>(std::max({r0[c], r1[c], r2[c], r3[c], r4[c], r5[c], r6[c]}));
        fewest[c] = std::min({weighted(r0[c], kRowWeight[0]), weighted(r1[c], kRowWeight[1]),
                              weighted(r2[c], kRowWeight[2]), weighted(r3[c], kRowWeight[3]),
                              weighted(r4[c], kRowWeight[4]), weighted(r5[c], kRowWeight[5]),
                              weighted(r6[c], kRowWeight[6])});
    }
}
}  // namespace

BusyRunExtremes::BusyRunExtremes(int32_t pageWidth) : width_(pageWidth) {
    if (!most_.Allocate(static_cast<size_t>(pageWidth)) || !fewest_.Allocate(static_cast<size_t>(pageWidth))) {
        most_.Reset();
        fewest_.Reset();
    }
}

void BusyRunExtremes::SetRows(const uint8_t* const* rows) { std::copy(rows, rows + kSpan, rows_); }

void BusyRunExtremes::SummariseColumns(int32_t first, int32_t end) {
    SummariseColumnRange(rows_, first, end, most_.get(), fewest_.get());
}

void BusyRunExtremes::FlagRun(int32_t first, int32_t end, const uint8_t* referenceRow, uint8_t* flagRow) {
    SummariseColumns(first - kReach, end + kReach);
    const int16_t* most = most_.get();
    const int16_t* fewest = fewest_.get();
    for (int32_t x = first; x < end; ++x) {
        int16_t hi = 0;
        int16_t lo = kLargestGray;
        for (int32_t k = 0; k < kSpan; ++k) {
            const int32_t c = x - kReach + k;
            hi = std::max(hi, most[c]);
            const auto weighted =
                static_cast<int16_t>((uint32_t{static_cast<uint16_t>(fewest[c])} * kColumnScale[k]) >> kHighHalfShift);
            lo = std::min(lo, weighted);
        }
        const int16_t g = referenceRow[x];
        flagRow[x] = hi - g > g - lo ? kFlagDark : kFlagLight;
    }
}

}  // namespace vrx
