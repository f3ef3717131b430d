// Edge flags from local variance.
//
// A pixel is busy when the population variance of the (2v+1)^2 window around
// it reaches a limit.  Without dividing, that is
//     Nv * Q - S^2 >= limit * Nv^2     (unsigned 32-bit, exact for v <= 10)
// with S and Q the window's sum and sum of squares: from rolling column sums
// (VarianceColumnSums) in FlagByExtremes, from two rolling integral tables
// in FlagByMean.  A busy pixel is flagged as lying on the dark side (2) or the light
// side (3) of its edge, a quiet one 0:
//  - FlagByExtremes compares the pixel with the brightest and the weighted
//    darkest pixel of its 7 x 7 neighbourhood in a reference page; the weights
//    make distant dark pixels a little lighter, so the minimum behaves like a
//    disc rather than a square;
//  - FlagByMean compares it with the mean of the (2m+1)^2 window.
// The page is walked row by row with a replicated row window (border
// max(m, v)); each call builds and frees its own tables and row buffers.
#pragma once

#include <cstdint>

#include "toolkit/stats/vFilter.h"

namespace vrx {

constexpr uint8_t kFlagFlat = 0;   // local variance below the limit
constexpr uint8_t kFlagDark = 2;   // busy, on the dark side of the edge
constexpr uint8_t kFlagLight = 3;  // busy, on the light side of the edge

class CVarianceRowPass;

class CFilterVarianceFlag : public vFilter {
public:
    // Only stores the arguments; border = max(meanRadius, varianceRadius).
    CFilterVarianceFlag(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                        uint32_t meanWindowRadius, uint32_t varianceWindowRadius,
                        uint32_t busyVarianceLimit);
    ~CFilterVarianceFlag() override;

    // Slot 1: FlagByMean.
    bool Apply(const uint8_t* source, uint8_t* flags) const override;
    // source: `stride` bytes per row; flags: `width` bytes per row.
    bool FlagByMean(const uint8_t* source, uint8_t* flags) const;
    // source: the levelled page (`stride` bytes per row); reference: the page
    // before levelling and flags: the output, both `width` bytes per row.
    // flags may be the reference itself: the page before levelling then
    // becomes its flag image, each row once no later window reads it.
    // False also for a variance radius above kMaxColumnRadius.
    virtual bool FlagByExtremes(const uint8_t* source, const uint8_t* reference,
                                uint8_t* flags) const;
    // out[x] = bottom[x + side] - bottom[x] - top[x + side] + top[x] for
    // x < width: box sums from two integral-table rows.
    virtual void RowSums(const uint32_t* top, const uint32_t* bottom, uint32_t* out,
                         uint32_t side) const;
    // sumOut[x] = S, varianceOut[x] = Q * side^2 - S^2 with S, Q the box sums
    // of the value and the square table.  The two outputs are row buffers
    // that overlap neither each other nor the table rows.
    virtual void RowVariances(const uint32_t* sumTop, const uint32_t* sumBottom,
                              const uint32_t* squareTop, const uint32_t* squareBottom,
                              uint32_t* sumOut, uint32_t* varianceOut, uint32_t side) const;

protected:
    friend class CVarianceRowPass;

    uint32_t border;          // max(meanRadius, varianceRadius)
    uint32_t meanRadius;
    uint32_t varianceRadius;
    uint32_t varianceLimit;   // gray levels squared
};

}  // namespace vrx
