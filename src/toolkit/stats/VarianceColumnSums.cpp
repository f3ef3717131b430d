// Column sums of the variance filters' windows (see VarianceColumnSums.h).
#include "toolkit/stats/VarianceColumnSums.h"

#include <algorithm>

#include "core/FetchAhead.h"
#include "core/PageView.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {

constexpr size_t kCacheLine = 64;

// The rows entering the windows are read for the first time since the page
// was written; fetching the next one while this row's sums are formed keeps
// the roll from waiting on memory.
void FetchRow(const uint8_t* row, uint32_t width) {
    for (size_t x = 0; x < width; x += kCacheLine) FetchAhead(row + x);
}

// row[-reach .. -1] = row[0] and row[width .. width + reach - 1] =
// row[width - 1]: a window reaching past a page edge reads the edge column
// again for every column it reaches beyond it.
template <typename Sum>
void ReplicateEdgeColumns(Sum* row, uint32_t width, uint32_t reach) {
    for (uint32_t i = 1; i <= reach; ++i) {
        row[-static_cast<ptrdiff_t>(i)] = row[0];
        row[width - 1 + i] = row[width - 1];
    }
}

// Sums of values in 16 bits: the additions wrap modulo 2^16.
VRX_PIXEL_LOOP uint16_t Wrapped(uint32_t sum) { return static_cast<uint16_t>(sum); }

VRX_PIXEL_LOOP void AddRow(const uint8_t* __restrict row, uint32_t width, uint16_t* __restrict sums) {
    for (size_t x = 0; x < width; ++x) sums[x] = Wrapped(uint32_t{sums[x]} + row[x]);
}

VRX_PIXEL_LOOP void AddRowWithSquares(const uint8_t* __restrict row, uint32_t width, uint16_t* __restrict sums,
                                      uint32_t* __restrict squares) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        sums[x] = Wrapped(sums[x] + p);
        squares[x] += p * p;
    }
}

// The rows entering and leaving a window; on a page of few rows both may be
// the same row.
struct RowChange {
    const uint8_t* entering;
    const uint8_t* leaving;
};

VRX_PIXEL_LOOP void RollVarianceWindow(RowChange change, uint32_t width, uint16_t* __restrict sums,
                                       uint32_t* __restrict squares) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t in = change.entering[x], out = change.leaving[x];
        sums[x] = Wrapped(sums[x] + in - out);
        squares[x] += in * in - out * out;
    }
}

VRX_PIXEL_LOOP void RollBothWindows(RowChange variance, RowChange mean, uint32_t width, uint16_t* __restrict sums,
                                    uint32_t* __restrict squares, uint16_t* __restrict meanSums) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t in = variance.entering[x], out = variance.leaving[x];
        sums[x] = Wrapped(sums[x] + in - out);
        squares[x] += in * in - out * out;
        meanSums[x] = Wrapped(uint32_t{meanSums[x]} + mean.entering[x] - mean.leaving[x]);
    }
}

}  // namespace

VarianceColumnSums::VarianceColumnSums(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                                       uint32_t varianceWindowRadius, uint32_t meanWindowRadius)
    : width(pageWidth),
      height(pageHeight),
      stride(rowStride),
      varianceRadius(varianceWindowRadius),
      meanRadius(meanWindowRadius) {}

const uint8_t* VarianceColumnSums::SourceRow(int64_t y) const {
    return RowAt(source, stride, static_cast<uint32_t>(std::clamp<int64_t>(y, 0, int64_t{height} - 1)));
}

bool VarianceColumnSums::Start(const uint8_t* page) {
    if (page == nullptr || width == 0 || height == 0 || varianceRadius > kMaxColumnRadius ||
        meanRadius > kMaxColumnRadius)
        return false;
    const size_t varianceEntries = size_t{width} + 2 * size_t{varianceRadius};
    if (!sums.Allocate(varianceEntries) || !squares.Allocate(varianceEntries)) return false;
    if (!OneWindow() && !meanSums.Allocate(size_t{width} + 2 * size_t{meanRadius})) return false;
    source = page;
    row = 0;
    for (int64_t dy = -int64_t{varianceRadius}; dy <= int64_t{varianceRadius}; ++dy)
        RunPixelLoop<AddRowWithSquares>(SourceRow(dy), width, sums.get() + varianceRadius,
                                        squares.get() + varianceRadius);
    if (!OneWindow())
        for (int64_t dy = -int64_t{meanRadius}; dy <= int64_t{meanRadius}; ++dy)
            RunPixelLoop<AddRow>(SourceRow(dy), width, meanSums.get() + meanRadius);
    ReplicateEdges();
    return true;
}

void VarianceColumnSums::Advance() {
    ++row;
    const auto change = [this](uint32_t radius) {
        return RowChange{SourceRow(int64_t{row} + radius), SourceRow(int64_t{row} - radius - 1)};
    };
    uint16_t* const s = sums.get() + varianceRadius;
    uint32_t* const q = squares.get() + varianceRadius;
    if (OneWindow())
        RunPixelLoop<RollVarianceWindow>(change(varianceRadius), width, s, q);
    else
        RunPixelLoop<RollBothWindows>(change(varianceRadius), change(meanRadius), width, s, q,
                                      meanSums.get() + meanRadius);
    ReplicateEdges();
    FetchRow(SourceRow(int64_t{row} + 1 + std::max(varianceRadius, meanRadius)), width);
}

void VarianceColumnSums::ReplicateEdges() {
    ReplicateEdgeColumns(sums.get() + varianceRadius, width, varianceRadius);
    ReplicateEdgeColumns(squares.get() + varianceRadius, width, varianceRadius);
    if (!OneWindow()) ReplicateEdgeColumns(meanSums.get() + meanRadius, width, meanRadius);
}

}  // namespace vrx
