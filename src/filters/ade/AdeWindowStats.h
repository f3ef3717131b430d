// Window statistics of the luminance plane for 3 x 3, 5 x 5 and 7 x 7
// windows, one row at a time.
//
// For a pixel and window size n the statistics are the sum Sn of the window
// values and Vn = n^2 * Qn - Sn^2 (Qn the sum of squares, so Vn is n^4 times
// the window's variance).  Window positions outside the page take the value
// of the nearest pixel, row and column clamped independently.
//
// The sums come from two rolling two-dimensional prefix-sum tables, of values
// and of squared values, over eight virtual rows y - 4 .. y + 3 and the page
// width plus three replicated columns on each side.  Each window sum is four
// table reads whatever its size.  The prefix sums wrap, the values modulo
// 2^16 and the squares modulo 2^32; their differences are exact because a
// window sum of values (at most 49 * 255) fits in 16 bits and one of squares
// in 32.
//
// The 3 x 3 statistics of a whole row are produced at once, since every pixel
// needs them; the larger windows are read from the tables only for pixels
// that pass the 3 x 3 test.
#pragma once

#include <cstdint>

#include "platform/WorkBuffer.h"

namespace vrx {

class AdeWindowStats {
public:
    static constexpr uint32_t kSideColumns = 3;  // replicated columns on each side

    // Takes the buffers for a plane of `width` x `height` pixels; false when
    // one cannot be had (those already taken stay until Release).
    bool Allocate(const uint8_t* plane, uint32_t width, uint32_t height);
    void Release();

    // Makes row `y` current and fills its 3 x 3 statistics.  Rows must come
    // in ascending order, starting at 0.
    void ComputeRow(uint32_t y);

    const uint32_t* Sum3() const { return sum3_.get(); }
    const uint32_t* Variance3() const { return variance3_.get(); }

    // Table rows of the window of half size `half` (2 for 5 x 5, 3 for
    // 7 x 7) around the current row.
    struct Rows {
        const uint16_t* bottom = nullptr;  // table row y + half
        const uint16_t* top = nullptr;     // table row y - half - 1
        const uint32_t* bottomSq = nullptr;
        const uint32_t* topSq = nullptr;
        uint32_t half = 0;

        // Statistics of the window at column x.
        void At(uint32_t x, uint32_t& sum, uint32_t& variance) const {
            const size_t lo = static_cast<size_t>(x) + kSideColumns - half;
            const size_t hi = static_cast<size_t>(x) + kSideColumns + half + 1;
            const uint32_t n = 2 * half + 1;
            sum = static_cast<uint16_t>((bottom[hi] - bottom[lo]) - (top[hi] - top[lo]));
            const uint32_t q = (bottomSq[hi] - bottomSq[lo]) - (topSq[hi] - topSq[lo]);
            variance = n * n * q - sum * sum;
        }
    };
    Rows WindowRows(uint32_t half) const { return rows_[half]; }

    // Statistics of the window of half size `half` at column x of the
    // current row.
    void Window(uint32_t half, uint32_t x, uint32_t& sum, uint32_t& variance) const {
        rows_[half].At(x, sum, variance);
    }

private:
    static constexpr uint32_t kLargestHalf = 3;

    void AddVirtualRow(int64_t v);
    uint16_t* SumTableRow(int64_t v) const;
    uint32_t* SquareTableRow(int64_t v) const;

    const uint8_t* plane_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    size_t tableStride_ = 0;  // width + 7 entries per table row
    int64_t nextVirtualRow_ = 0;
    Rows rows_[kLargestHalf + 1];
    WorkBuffer<uint16_t> sumTable_;  // wraps modulo 2^16: every window sum is below 2^16
    WorkBuffer<uint32_t> squareTable_;
    WorkBuffer<uint32_t> sum3_;
    WorkBuffer<uint32_t> variance3_;
};

}  // namespace vrx
