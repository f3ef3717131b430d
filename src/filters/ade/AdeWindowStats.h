// Window statistics of the luminance plane for 3 x 3, 5 x 5 and 7 x 7
// windows, one row at a time.
//
// For every pixel of a row the sums S3, S5, S7 of the window values and
// V3, V5, V7 = n^2 * Qn - Sn^2 (Qn the sum of squares, so Vn is n^4 times the
// window's variance) are produced.  Window positions outside the page take
// the value of the nearest pixel, row and column clamped independently.
//
// The sums come from two rolling two-dimensional prefix-sum tables, of values
// and of squared values, over eight virtual rows y - 4 .. y + 3 and the page
// width plus three replicated columns on each side.  Each window sum is then
// four table reads whatever its size.  The prefix sums may wrap modulo 2^32;
// their differences are exact because every window sum fits in 32 bits.
#pragma once

#include <cstdint>

#include "platform/WorkBuffer.h"

namespace vrx {

class AdeWindowStats {
public:
    // Statistic rows, indexed by window: 0 for 3 x 3, 1 for 5 x 5, 2 for 7 x 7.
    static constexpr int kWindows = 3;

    // Takes the buffers for a plane of `width` x `height` pixels; false when
    // one cannot be had (those already taken stay until Release).
    bool Allocate(const uint8_t* plane, uint32_t width, uint32_t height);
    void Release();

    // Fills the statistic rows for row `y`.  Rows must come in ascending
    // order, starting at 0.
    void ComputeRow(uint32_t y);

    const uint32_t* Sum(int window) const { return sums_[window].get(); }
    const uint32_t* Variance(int window) const { return variances_[window].get(); }

private:
    void AddVirtualRow(int64_t v);
    uint32_t* SumTableRow(int64_t v) const;
    uint32_t* SquareTableRow(int64_t v) const;

    const uint8_t* plane_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t tableStride_ = 0;  // width + 7 entries per table row
    int64_t nextVirtualRow_ = 0;
    WorkBuffer<uint32_t> sumTable_;
    WorkBuffer<uint32_t> squareTable_;
    WorkBuffer<uint32_t> sums_[kWindows];
    WorkBuffer<uint32_t> variances_[kWindows];
};

}  // namespace vrx
