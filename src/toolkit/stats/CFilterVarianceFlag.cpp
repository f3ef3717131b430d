// Edge flags from local variance (see CFilterVarianceFlag.h).
//
// Each row is first marked busy / quiet from the variance sums in one
// vectorisable pass; then only the groups of columns holding a busy pixel
// read their 7 x 7 reference windows, each column summarised once
// (BusyRunExtremes), and the few border pixels are flagged one by one.
#include "toolkit/stats/CFilterVarianceFlag.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/PageView.h"
#include "platform/WorkBuffer.h"
#include "toolkit/RowLoops.h"
#include "toolkit/stats/BusyRunExtremes.h"
#include "toolkit/stats/CVarianceRowPass.h"
#include "toolkit/stats/VarianceColumnSums.h"

namespace vrx {

namespace {
constexpr int32_t kReach = BusyRunExtremes::kReach;
constexpr int32_t kSpan = BusyRunExtremes::kSpan;
constexpr uint8_t kBusyMark = 1;  // busy, side not yet known

// out[x] = bottom[x + side] - bottom[x] - top[x + side] + top[x], x < pixels.
// The local bound and right-hand row pointers keep the loop vectorisable.
VRX_PIXEL_LOOP void BoxSums(const uint32_t* top, const uint32_t* bottom, uint32_t* out, uint32_t side, size_t pixels) {
    const uint32_t* topRight = top + side;
    const uint32_t* bottomRight = bottom + side;
    for (size_t x = 0; x < pixels; ++x) out[x] = bottomRight[x] - bottom[x] - topRight[x] + top[x];
}

// flags[x] = 1 for a busy pixel, else 0 (kFlagFlat), the window sums formed
// from the column sums of the variance window.  The radius is a constant,
// so the 2r + 1 additions of a window unfold and the loop over x
// vectorises; the 32-bit sums are exact (see CFilterVarianceFlag.h).
template <uint32_t Radius, size_t... D>
VRX_PIXEL_LOOP void MarkBusyOf(const uint16_t* columnSums, const uint32_t* columnSquares, uint32_t busyLimit,
                               size_t pixels, uint8_t* __restrict flags, std::index_sequence<D...>) {
    constexpr uint32_t kSide = 2 * Radius + 1;
    constexpr uint32_t kWindowPixels = kSide * kSide;
    const uint16_t* __restrict sums = columnSums - Radius;
    const uint32_t* __restrict squares = columnSquares - Radius;
    for (size_t x = 0; x < pixels; ++x) {
        const uint32_t s = (uint32_t{sums[x + D]} + ...);
        const uint32_t q = (squares[x + D] + ...);
        flags[x] = q * kWindowPixels - s * s >= busyLimit ? kBusyMark : kFlagFlat;
    }
}

template <uint32_t Radius>
VRX_PIXEL_LOOP void MarkBusyWithin(const uint16_t* sums, const uint32_t* squares, uint32_t busyLimit, size_t pixels,
                                   uint8_t* __restrict flags) {
    MarkBusyOf<Radius>(sums, squares, busyLimit, pixels, flags, std::make_index_sequence<2 * Radius + 1>{});
}

// The same for any radius the column sums hold, one window after another.
void MarkBusyAnyRadius(const uint16_t* sums, const uint32_t* squares, uint32_t radius, uint32_t busyLimit,
                       size_t pixels, uint8_t* flags) {
    const uint32_t side = 2 * radius + 1;
    const uint32_t windowPixels = side * side;
    const uint16_t* firstSum = sums - static_cast<ptrdiff_t>(radius);
    const uint32_t* firstSquare = squares - static_cast<ptrdiff_t>(radius);
    for (size_t x = 0; x < pixels; ++x) {
        uint32_t s = 0, q = 0;
        for (uint32_t d = 0; d < side; ++d) {
            s += firstSum[x + d];
            q += firstSquare[x + d];
        }
        flags[x] = q * windowPixels - s * s >= busyLimit ? kBusyMark : kFlagFlat;
    }
}

// limit * Nv^2 for the variance window of the radius, modulo 2^32 as the
// busy test compares it.
uint32_t BusyLimit(uint32_t varianceLimit, uint32_t radius) {
    const uint32_t side = 2 * radius + 1;
    const uint32_t windowPixels = side * side;
    return varianceLimit * windowPixels * windowPixels;
}

// Radii up to kMaxUnfoldedRadius (the largest the parameter record allows)
// get the unfolded loop of their own radius.
constexpr uint32_t kMaxUnfoldedRadius = 10;

template <uint32_t Radius = kMaxUnfoldedRadius>
void MarkBusy(const VarianceColumnSums& columns, uint32_t radius, uint32_t busyLimit, size_t pixels, uint8_t* flags) {
    if (radius == Radius)
        RunPixelLoop<MarkBusyWithin<Radius>>(columns.Sums(), columns.Squares(), busyLimit, pixels, flags);
    else if constexpr (Radius > 0)
        MarkBusy<Radius - 1>(columns, radius, busyLimit, pixels, flags);
    else
        MarkBusyAnyRadius(columns.Sums(), columns.Squares(), radius, busyLimit, pixels, flags);
}

// sumOut[x] = S, varianceOut[x] = Q * side^2 - S^2 (see RowVariances).  The
// outputs are row buffers of their own, never table rows; __restrict lets
// the loop vectorise without alias tests.
VRX_PIXEL_LOOP void BoxVariances(const uint32_t* sumTop, const uint32_t* sumBottom, const uint32_t* squareTop,
                  const uint32_t* squareBottom, uint32_t side, size_t pixels, uint32_t* __restrict sumOut,
                  uint32_t* __restrict varianceOut) {
    const uint32_t windowPixels = side * side;
    const uint32_t* sumTopRight = sumTop + side;
    const uint32_t* sumBottomRight = sumBottom + side;
    const uint32_t* squareTopRight = squareTop + side;
    const uint32_t* squareBottomRight = squareBottom + side;
    for (size_t x = 0; x < pixels; ++x) {
        const uint32_t s = sumBottomRight[x] - sumBottom[x] - sumTopRight[x] + sumTop[x];
        const uint32_t q = squareBottomRight[x] - squareBottom[x] - squareTopRight[x] + squareTop[x];
        sumOut[x] = s;
        varianceOut[x] = q * windowPixels - s * s;
    }
}

// Output rows of a pass that may write over its reference page.  Row y's
// flags read reference rows y - kReach .. y + kReach, so when the flags
// replace the reference, row y is kept aside and written into the page only
// after row y + kReach is done, when no window reads it any more; a ring of
// kReach + 1 rows holds the rows not yet written.  Otherwise every row is
// written in place.
class DelayedRows {
public:
    DelayedRows(uint8_t* page, uint32_t rowBytes, bool overReference)
        : page_(page), rowBytes_(rowBytes), delayed_(overReference) {
        if (delayed_) ring_.Allocate(static_cast<size_t>(kRingRows) * rowBytes);
    }
    bool IsReady() const { return !delayed_ || ring_; }
    // Where row y is written.
    uint8_t* Row(uint32_t y) const {
        return delayed_ ? ring_.get() + static_cast<size_t>(y % kRingRows) * rowBytes_ : PageRow(y);
    }
    // Row y is done: the row kReach above it can go into the page.
    void Written(uint32_t y) const {
        if (delayed_ && y >= kReachRows) Commit(y - kReachRows);
    }
    // After the last row: the rows still aside.
    void Finish(uint32_t height) const {
        if (!delayed_) return;
        for (uint32_t y = height > kReachRows ? height - kReachRows : 0; y < height; ++y) Commit(y);
    }

private:
    static constexpr uint32_t kReachRows = static_cast<uint32_t>(kReach);
    static constexpr uint32_t kRingRows = kReachRows + 1;
    uint8_t* PageRow(uint32_t y) const { return page_ + static_cast<size_t>(y) * rowBytes_; }
    void Commit(uint32_t y) const { std::memcpy(PageRow(y), Row(y), rowBytes_); }

    uint8_t* page_;
    uint32_t rowBytes_;
    bool delayed_;
    WorkBuffer<uint8_t> ring_;
};

// The busy pixels of columns first .. end - 1 get their side against the
// full gray range (hi 255, lo 0).
void FlagByFullRange(const uint8_t* referenceRow, int32_t first, int32_t end, uint8_t* flagRow) {
    for (int32_t c = first; c < end; ++c) {
        if (flagRow[c] == kFlagFlat) continue;
        const int32_t g = referenceRow[c];
        flagRow[c] = kWhite - g > g ? kFlagDark : kFlagLight;
    }
}
}  // namespace

CFilterVarianceFlag::CFilterVarianceFlag(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                                         uint32_t meanWindowRadius, uint32_t varianceWindowRadius,
                                         uint32_t busyVarianceLimit)
    : vFilter(pageWidth, pageHeight, rowStride),
      border(std::max(meanWindowRadius, varianceWindowRadius)),
      meanRadius(meanWindowRadius),
      varianceRadius(varianceWindowRadius),
      varianceLimit(busyVarianceLimit) {}

CFilterVarianceFlag::~CFilterVarianceFlag() = default;

bool CFilterVarianceFlag::Apply(const uint8_t* source, uint8_t* flags) const {
    return FlagByMean(source, flags);
}

bool CFilterVarianceFlag::FlagByMean(const uint8_t* source, uint8_t* flags) const {
    CVarianceRowPass pass(*this, source);
    return pass.ForEachRow(RowSumsWanted::kVariancesAndMeans, [&](uint32_t y) {
        const uint8_t* sourceRow = RowAt(source, stride, y);
        uint8_t* flagRow = flags + static_cast<size_t>(y) * width;
        const uint32_t* variances = pass.Variances();
        const uint32_t* meanSums = pass.MeanSums();
        for (uint32_t x = 0; x < width; ++x) {
            if (variances[x] < pass.BusyLimit())
                flagRow[x] = kFlagFlat;
            else
                flagRow[x] = uint32_t{sourceRow[x]} * pass.MeanPixels() > meanSums[x] ? kFlagLight : kFlagDark;
        }
    });
}

bool CFilterVarianceFlag::FlagByExtremes(const uint8_t* source, const uint8_t* reference,
                                         uint8_t* flags) const {
    const int32_t w = static_cast<int32_t>(width);
    const int32_t h = static_cast<int32_t>(height);
    // Only the variance window is read here.
    VarianceColumnSums columns(width, height, stride, varianceRadius, varianceRadius);
    if (!columns.Start(source)) return false;
    BusyRunExtremes extremes(w);
    if (!extremes.IsReady()) return false;
    DelayedRows delayed(flags, width, flags == reference);
    if (!delayed.IsReady()) return false;
    const uint32_t busyLimit = BusyLimit(varianceLimit, varianceRadius);
    const uint8_t* windowRows[kSpan] = {};
    for (int32_t y = 0; y < h; ++y) {
        if (y > 0) columns.Advance();
        const uint8_t* referenceRow = reference + static_cast<size_t>(y) * width;
        uint8_t* flagRow = delayed.Row(static_cast<uint32_t>(y));
        const bool interiorRow = y >= kReach && y < h - kReach && w > 2 * kReach;
        MarkBusy(columns, varianceRadius, busyLimit, width, flagRow);
        // Interior columns of an interior row have the whole window; nearer
        // the border the window is taken as the full gray range.
        if (interiorRow) {
            for (int32_t k = 0; k < kSpan; ++k)
                windowRows[k] = reference + static_cast<size_t>(y - kReach + k) * width;
            extremes.SetRows(windowRows);
            extremes.FlagRow(referenceRow, flagRow);
            FlagByFullRange(referenceRow, 0, kReach, flagRow);
            FlagByFullRange(referenceRow, w - kReach, w, flagRow);
        } else {
            FlagByFullRange(referenceRow, 0, w, flagRow);
        }
        delayed.Written(static_cast<uint32_t>(y));
    }
    delayed.Finish(height);
    return true;
}

void CFilterVarianceFlag::RowSums(const uint32_t* top, const uint32_t* bottom, uint32_t* out,
                                  uint32_t side) const {
    RunPixelLoop<BoxSums>(top, bottom, out, side, width);
}

void CFilterVarianceFlag::RowVariances(const uint32_t* sumTop, const uint32_t* sumBottom,
                                       const uint32_t* squareTop, const uint32_t* squareBottom,
                                       uint32_t* sumOut, uint32_t* varianceOut, uint32_t side) const {
    RunPixelLoop<BoxVariances>(sumTop, sumBottom, squareTop, squareBottom, side, width, sumOut, varianceOut);
}

}  // namespace vrx
