// Side of the edge for the busy pixels of a row, from their 7 x 7 extremes.
//
// For a busy pixel with reference value g, hi is the largest value of its
// 7 x 7 reference window and lo the smallest weighted value p * wr * wc /
// 4096 (w = 64, 65, 67, 69 for a row or column distance of 0..3; above 255
// counts as 255); the pixel is on the dark side (2) when hi - g > g - lo,
// else on the light side (3).
//
// Because floor(a * wc / 4096) rises with a, the weighted minimum over a
// column is that column's minimum of p * wr, scaled once by wc.  So each
// column of the windows is read once and reduced to (max p, min p * wr);
// every pixel then combines the seven summaries around it, which is the
// window of the previous pixel shifted by one column.  The loops work on
// 16-bit lanes (p * wr <= 255 * 69 fits) and vectorise.
//
// The row's interior columns are taken in groups of sixteen.  A run of
// groups that hold a busy pixel has its columns summarised, and every pixel
// of those groups gets its side at once, kept where the pixel is busy and
// cleared elsewhere; groups without a busy pixel are passed over, their
// columns never read.  All runs are summarised before any is flagged: the
// windows read the summaries at every column offset, and reading them
// straight after they were stored would wait for each store to reach the
// cache.  Both steps run inside one call per row: a calling convention that
// preserves vector registers (Windows x64 keeps xmm6-xmm15) then saves and
// restores them once a row, not once a run.
#pragma once

#include <cstdint>

#include "platform/WorkBuffer.h"

namespace vrx {

class BusyRunExtremes {
public:
    static constexpr int32_t kReach = 3;  // the window is 7 x 7
    static constexpr int32_t kSpan = 2 * kReach + 1;

    // pageWidth > 2 * kReach: the rows have interior columns.
    explicit BusyRunExtremes(int32_t pageWidth);
    BusyRunExtremes(const BusyRunExtremes&) = delete;
    BusyRunExtremes& operator=(const BusyRunExtremes&) = delete;

    // False when the column or run buffers could not be allocated.
    bool IsReady() const { return most_ && fewest_ && runs_; }
    // rows: the seven reference rows y - 3 .. y + 3 of the current row y.
    void SetRows(const uint8_t* const* rows);
    // flagRow marks the busy pixels of the current row (non-zero) among
    // quiet ones (0).  Its interior columns kReach .. width - kReach - 1
    // become the flags: the side of each busy pixel, 0 for a quiet one.
    void FlagRow(const uint8_t* referenceRow, uint8_t* flagRow);

    struct Run {
        int32_t first, end;  // columns of a run of whole groups
    };

private:
    void FindRuns(const uint8_t* flagRow);

    int32_t width_;
    const uint8_t* rows_[kSpan] = {};
    WorkBuffer<int16_t> most_;    // per column: max p over the seven rows
    WorkBuffer<int16_t> fewest_;  // per column: min p * wr over the seven rows
    WorkBuffer<Run> runs_;        // the current row's runs, at most one in two groups
    size_t runCount_ = 0;
};

}  // namespace vrx
