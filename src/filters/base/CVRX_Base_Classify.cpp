// Pixel classification: a 4-bit class code per pixel from local statistics.
//
// For each page row the column sums of the three windows (WindowColumns.h)
// give, per column, the sums and N * sum of squares - sum^2 over the 3x3,
// 5x5 and 7x7 windows centred on the pixel (rows clamped at the top and
// bottom, columns replicated at the left and right).  N^2 times the variance is compared with the parameters
// times N^2, so nothing divides.  A pixel whose variance is low in some
// window is flat; one below the high limit in some window is medium; the
// rest is high-variance and split by whether it is darker than its window
// means or lies on a thin line.  Each case has a detailed twin when the
// selected window's variance reaches the detail limit.  Every row loop runs
// at the processor's level (toolkit/RowLoops.h).
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "filters/base/CVRX_Base.h"
#include "filters/base/ClassRules.h"
#include "filters/base/ClassifyAvx2.h"
#include "filters/base/WindowColumns.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {

enum VarianceWindow : int16_t { kWindow3 = 0, kWindow5 = 1, kWindow7 = 2 };

uint32_t ClampedRow(int64_t y, uint32_t height) {
    if (y < 0) return 0;
    if (y >= static_cast<int64_t>(height)) return height - 1;
    return static_cast<uint32_t>(y);
}

// Sums and N * sum of squares - sum^2 of the window of `Reach` for every
// column of the row, from its column sums.  The true deviation lies in
// 0 .. 2^32 - 1, so the wrapping arithmetic gives it exactly.
template <uint32_t Reach>
VRX_PIXEL_LOOP void WindowStatistics(const uint16_t* __restrict sums, const uint32_t* __restrict squares,
                                     uint32_t width, uint32_t* __restrict sumOut, uint32_t* __restrict devOut) {
    constexpr uint32_t kArea = (2 * Reach + 1) * (2 * Reach + 1);
    const uint16_t* __restrict firstSums = sums - Reach;  // column sums of each window's first column
    const uint32_t* __restrict firstSquares = squares - Reach;
    for (size_t x = 0; x < width; ++x) {
        uint32_t s = 0, q = 0;
        for (size_t d = 0; d <= 2 * Reach; ++d) {
            s += firstSums[x + d];
            q += firstSquares[x + d];
        }
        sumOut[x] = s;
        devOut[x] = kArea * q - s * s;
    }
}

// The line test of the pixels `from` .. `to` - 1 of a row into `flags`
// (1 = line pixel).  Neighbours beyond the page are the pixel's own row or
// column: the caller passes the row itself as `above` on the first row and
// as `below` on the last, and the first and last columns repeat themselves
// here.
VRX_PIXEL_LOOP
void LineFlags(const uint8_t* __restrict above, const uint8_t* __restrict row, const uint8_t* __restrict below,
               uint32_t width, uint32_t from, uint32_t to, LineTest test, uint8_t* __restrict flags) {
    const auto at = [&](uint32_t x, uint32_t l, uint32_t r) {
        return static_cast<uint8_t>(test(above[l], above[x], above[r], row[l], row[x], row[r], below[l], below[x],
                                         below[r]));
    };
    const uint32_t last = width - 1;
    size_t x = from;
    if (x == 0 && to > 0) flags[x++] = at(0, 0, last > 0 ? 1 : 0);
    for (const size_t innerEnd = std::min(to, last); x < innerEnd; ++x)
        flags[x] = static_cast<uint8_t>(test(above[x - 1], above[x], above[x + 1], row[x - 1], row[x], row[x + 1],
                                             below[x - 1], below[x], below[x + 1]));
    if (last > 0 && to == width && x <= last) flags[last] = at(last, last - 1, last);
}

// Codes of one row from its window statistics; `codes` holds the row's
// line flags on entry.  Written without branches so that it vectorises.
VRX_PIXEL_LOOP
void RowCodes(const uint8_t* gray, const uint32_t* sum3, const uint32_t* sum5, const uint32_t* sum7,
              const uint32_t* dev3, const uint32_t* dev5, const uint32_t* dev7, const uint32_t* devSelected,
              const uint32_t* sumSelected, const ClassLimits& lim, uint32_t width, uint8_t* codes) {
    const ClassLimits l = lim;
    for (size_t x = 0; x < width; ++x) {
        const uint32_t p = gray[x];
        const uint32_t p3 = kArea3 * p, p5 = kArea5 * p, p7 = kArea7 * p;
        const uint32_t pSelected = (p3 & l.select3) | (p5 & l.select5) | (p7 & l.select7);
        // Each test as 0 or 1, each case as a mask of all zeros or all ones.
        const uint32_t detailed = devSelected[x] >= l.detail;
        const uint32_t flat = (dev7[x] < l.low7) | (dev5[x] < l.low5) | (dev3[x] < l.low3);
        const uint32_t medium = (dev7[x] < l.high7) | (dev5[x] < l.high5) | (dev3[x] < l.high3);
        const uint32_t darkerThan3 = p3 < sum3[x];
        const uint32_t darkerThanAll = darkerThan3 & (p5 < sum5[x]) & (p7 < sum7[x]);
        const uint32_t darkOrLine = darkerThanAll | (codes[x] != 0);
        const uint32_t lift = (0u - detailed) & kClassDetailOffset;
        const uint32_t flatCode =
            kClassFlat + ((0u - detailed) & (kClassFlatDetailLight - kClassFlat + (pSelected < sumSelected[x])));
        const uint32_t mediumCode = kClassMediumLight + darkerThan3 + lift;
        const uint32_t highCode = kClassHighLight + darkOrLine + lift;
        const uint32_t isFlat = 0u - flat;
        const uint32_t isMedium = ~isFlat & (0u - medium);
        const uint32_t isHigh = ~isFlat & ~(0u - medium);
        codes[x] = static_cast<uint8_t>((isFlat & flatCode) | (isMedium & mediumCode) | (isHigh & highCode));
    }
}

// Sums and deviations of the three windows of the columns first .. first +
// count - 1 of the current row, from the piece's column sums (entry i is
// column `origin` + i).
void RowStatistics(const WindowColumns& columns, uint32_t origin, uint32_t first, uint32_t count, CVRX_Base& b) {
    static_assert(kArea3 == 9 && kArea5 == 25 && kArea7 == 49, "windows of reach 1, 2 and 3");
    const uint32_t i = first - origin;
    RunPixelLoop<WindowStatistics<1>>(columns.Sums(1) + i, columns.Squares(1) + i, count, b.sum3.get() + first,
                                      b.dev3.get() + first);
    RunPixelLoop<WindowStatistics<2>>(columns.Sums(2) + i, columns.Squares(2) + i, count, b.sum5.get() + first,
                                      b.dev5.get() + first);
    RunPixelLoop<WindowStatistics<3>>(columns.Sums(3) + i, columns.Squares(3) + i, count, b.sum7.get() + first,
                                      b.dev7.get() + first);
}

// Two codes per byte, the even column's in the high nibble.
VRX_PIXEL_LOOP void PackCodes(const uint8_t* __restrict codes, uint32_t pairs, uint8_t* __restrict classes) {
    for (size_t i = 0; i < pairs; ++i)
        classes[i] = static_cast<uint8_t>((codes[2 * i] << kNibbleBits) | codes[2 * i + 1]);
}

// The row with its first and last pixel repeated once beyond its ends.
void PadRow(const uint8_t* row, uint32_t width, uint8_t* padded) {
    padded[0] = row[0];
    std::memcpy(padded + 1, row, width);
    padded[width + 1] = row[width - 1];
}

// Classifies row y into `codes` (one byte per pixel) and packs them into
// the class map.  The row is taken in pieces whose column sums stay in the
// first-level cache.  With AVX2 the codes of most columns of a piece come
// straight from its column sums and the row padded at its ends
// (`paddedRow`); the rest, or the whole piece at the lower levels, go
// through the line flags and the row's statistics arrays.
void ClassifyRow(CVRX_Base& b, const WindowRows& window, WindowColumns& columns, uint32_t y,
                 const ClassLimits& lim, const uint32_t* sumSelected, uint8_t* codes, uint8_t* paddedRow) {
    const uint8_t* row = RowAt(b.srcPixels, b.srcRowBytes, y);
    const uint8_t* above = RowAt(b.srcPixels, b.srcRowBytes, y == 0 ? 0 : y - 1);
    const uint8_t* below = RowAt(b.srcPixels, b.srcRowBytes, y + 1 == b.height ? y : y + 1);
    const BaseParamBlock& p = b.baseParams;
    const LineTest test{p.lineContrast, p.lineCurveMin, p.lineCurveMax};
#ifdef VRX_AVX2_LOOPS
    const bool avx2 = ActiveCpuLevel() == CpuLevel::kAvx2;
#else
    constexpr bool avx2 = false;
#endif
    if (avx2)
        PadRow(row, b.width, paddedRow);
    else
        RunPixelLoop<LineFlags>(above, row, below, b.width, 0, b.width, test, codes);
    for (uint32_t first = 0; first < b.width; first += WindowColumns::kPieceColumns) {
        const uint32_t count = std::min(WindowColumns::kPieceColumns, b.width - first);
        columns.Fill(window, first, count);
        uint32_t done = 0;
#ifdef VRX_AVX2_LOOPS
        if (avx2) done = RowCodesAvx2(columns, paddedRow + 1 + first, count, lim, test, codes + first);
#endif
        if (done == count) continue;
        const uint32_t x = first + done;
        if (avx2) RunPixelLoop<LineFlags>(above, row, below, b.width, x, first + count, test, codes);
        RowStatistics(columns, first, x, count - done, b);
        RunPixelLoop<RowCodes>(row + x, b.sum3.get() + x, b.sum5.get() + x, b.sum7.get() + x, b.dev3.get() + x,
                               b.dev5.get() + x, b.dev7.get() + x, b.activeDev + x, sumSelected + x, lim,
                               count - done, codes + x);
    }
    uint8_t* classes = b.ClassRow(y);
    const uint32_t pairs = b.width / kClassesPerByte;
    RunPixelLoop<PackCodes>(codes, pairs, classes);
    if (b.width % kClassesPerByte != 0) classes[pairs] = static_cast<uint8_t>(codes[b.width - 1] << kNibbleBits);
}

}  // namespace

Result CVRX_Base::ClassifyPixels() {
    classMapRowBytes = ClassMapRowBytes(width);
    if (!classMap.Allocate(static_cast<size_t>(classMapRowBytes) * height)) return kOutOfMemory;
    const size_t tableEntries = WindowColumns::Entries(width);
    if (!sumTable.Allocate(tableEntries) || !squareTable.Allocate(tableEntries)) return kOutOfMemory;
    for (WorkBuffer<uint32_t>* rowArray : {&dev3, &dev5, &dev7, &sum3, &sum5, &sum7})
        if (!rowArray->Allocate(width)) return kOutOfMemory;
    // The current row's codes, one byte each, before packing, then the row
    // padded at its ends.
    WorkBuffer<uint8_t> rowWork;
    if (!rowWork.Allocate(2 * size_t{width} + 2)) return kOutOfMemory;

    ClassLimits lim;
    const uint32_t* sumSelected = nullptr;
    switch (baseParams.varianceWindow) {
        case kWindow3: lim.area = kArea3, activeDev = dev3.get(), sumSelected = sum3.get(); break;
        case kWindow5: lim.area = kArea5, activeDev = dev5.get(), sumSelected = sum5.get(); break;
        case kWindow7: lim.area = kArea7, activeDev = dev7.get(), sumSelected = sum7.get(); break;
        default: return kInvalid;
    }
    constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
    lim.select3 = lim.area == kArea3 ? kAllOnes : 0;
    lim.select5 = lim.area == kArea5 ? kAllOnes : 0;
    lim.select7 = lim.area == kArea7 ? kAllOnes : 0;
    lim.detail = baseParams.detailVariance * (lim.area * lim.area);
    lim.high3 = baseParams.highVariance * (kArea3 * kArea3);
    lim.high5 = baseParams.highVariance * (kArea5 * kArea5);
    lim.high7 = baseParams.highVariance * (kArea7 * kArea7);
    lim.low3 = baseParams.lowVariance * (kArea3 * kArea3);
    lim.low5 = baseParams.lowVariance * (kArea5 * kArea5);
    lim.low7 = baseParams.lowVariance * (kArea7 * kArea7);

    WindowColumns columns(sumTable.get(), squareTable.get(), width);

    for (uint32_t y = 0; y < height; ++y) {
        WindowRows window;
        for (uint32_t k = 0; k < kWindowRows; ++k)
            window[k] = RowAt(srcPixels, srcRowBytes,
                              ClampedRow(static_cast<int64_t>(y) + k - kWindowReach, height));
        ClassifyRow(*this, window, columns, y, lim, sumSelected, rowWork.get(), rowWork.get() + width);
    }
    ClearBorderClasses();
    sumTable.Reset();
    squareTable.Reset();
    for (WorkBuffer<uint32_t>* rowArray : {&dev3, &dev5, &dev7, &sum3, &sum5, &sum7}) rowArray->Reset();
    activeDev = nullptr;
    return kOk;
}

}  // namespace vrx
