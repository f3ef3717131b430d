// Side of the edge for a run of busy pixels, from their 7 x 7 extremes.
//
// For a busy pixel with reference value g, hi is the largest value of its
// 7 x 7 reference window and lo the smallest weighted value p * wr * wc /
// 4096 (w = 64, 65, 67, 69 for a row or column distance of 0..3; above 255
// counts as 255); the pixel is on the dark side (2) when hi - g > g - lo,
// else on the light side (3).
//
// Because floor(a * wc / 4096) rises with a, the weighted minimum over a
// column is that column's minimum of p * wr, scaled once by wc.  So for a run
// of consecutive busy pixels each column of their windows is read once and
// reduced to (max p, min p * wr); every pixel of the run then combines the
// seven summaries around it, which is the window of the previous pixel
// shifted by one column.  Columns outside busy runs are never read.  The
// loops work on 16-bit lanes (p * wr <= 255 * 69 fits) and vectorise.
#pragma once

#include <cstdint>

#include "platform/WorkBuffer.h"

namespace vrx {

class BusyRunExtremes {
public:
    static constexpr int32_t kReach = 3;  // the window is 7 x 7
    static constexpr int32_t kSpan = 2 * kReach + 1;

    explicit BusyRunExtremes(int32_t pageWidth);
    BusyRunExtremes(const BusyRunExtremes&) = delete;
    BusyRunExtremes& operator=(const BusyRunExtremes&) = delete;

    // False when the column buffers could not be allocated.
    bool IsReady() const { return most_ && fewest_; }
    // rows: the seven reference rows y - 3 .. y + 3 of the current row y.
    void SetRows(const uint8_t* const* rows);
    // Flags pixels first .. end - 1 of the current row, all busy and with
    // kReach <= first, end <= width - kReach.
    void FlagRun(int32_t first, int32_t end, const uint8_t* referenceRow, uint8_t* flagRow);

private:
    void SummariseColumns(int32_t first, int32_t end);

    int32_t width_;
    const uint8_t* rows_[kSpan] = {};
    WorkBuffer<int16_t> most_;    // per column: max p over the seven rows
    WorkBuffer<int16_t> fewest_;  // per column: min p * wr over the seven rows
};

}  // namespace vrx
