// Pixel classification: a 4-bit class code per pixel from local statistics.
//
// For each page row the two rolling window tables give, per column, the sums
// and N * sum of squares - sum^2 over the 3x3, 5x5 and 7x7 windows centred on
// the pixel (rows clamped at the top and bottom, columns replicated at the
// left and right).  N^2 times the variance is compared with the parameters
// times N^2, so nothing divides.  A pixel whose variance is low in some
// window is flat; one below the high limit in some window is medium; the
// rest is high-variance and split by whether it is darker than its window
// means or lies on a thin line.  Each case has a detailed twin when the
// selected window's variance reaches the detail limit.
#include <cstddef>

#include "filters/base/CVRX_Base.h"
#include "filters/base/WindowTable.h"

namespace vrx {

namespace {

constexpr uint32_t kArea3 = 9;
constexpr uint32_t kArea5 = 25;
constexpr uint32_t kArea7 = 49;

enum VarianceWindow : int16_t { kWindow3 = 0, kWindow5 = 1, kWindow7 = 2 };

// Variance limits scaled to N^2 times a variance, all modulo 2^32.
struct ClassLimits {
    uint32_t area = 0;  // N of the selected window
    uint32_t detail = 0;
    uint32_t high3 = 0, high5 = 0, high7 = 0;
    uint32_t low3 = 0, low5 = 0, low7 = 0;
};

// Statistics of one pixel's three windows.
struct PixelStats {
    uint32_t sum3, sum5, sum7;
    uint32_t dev3, dev5, dev7;
    uint32_t devSelected, sumSelected;
};

uint32_t ClampedRow(int64_t y, uint32_t height) {
    if (y < 0) return 0;
    if (y >= static_cast<int64_t>(height)) return height - 1;
    return static_cast<uint32_t>(y);
}

// Sums of one window for every column of the row: rows `upper` + 1 to
// `lower` of the table and `reach` columns on each side of the centre.
void WindowSums(const uint32_t* lower, const uint32_t* upper, uint32_t reach, uint32_t width,
                uint32_t* out) {
    const uint32_t right = kWindowReach + reach + 1;  // table column after the window
    const uint32_t left = kWindowReach - reach;       // table column of its first extended column
    for (uint32_t x = 0; x < width; ++x)
        out[x] = lower[x + right] - lower[x + left] - upper[x + right] + upper[x + left];
}

// N * sum of squares - sum^2; the true value lies in 0 .. 2^32 - 1, so the
// wrapping arithmetic gives it exactly.
void Deviations(const uint32_t* squares, const uint32_t* sums, uint32_t area, uint32_t width, uint32_t* out) {
    for (uint32_t x = 0; x < width; ++x) out[x] = area * squares[x] - sums[x] * sums[x];
}

// A column (or row) at least lineContrast darker than both sides over three
// pixels, that bends little along itself.  Neighbours beyond the page are
// the pixel's own row or column.
bool IsLinePixel(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint32_t x, uint32_t width,
                 const BaseParamBlock& p) {
    const uint32_t l = x == 0 ? 0 : x - 1;
    const uint32_t r = x + 1 == width ? x : x + 1;
    const int32_t a = above[l], b = above[x], c = above[r];
    const int32_t d = row[l], e = row[x], f = row[r];
    const int32_t g = below[l], h = below[x], i = below[r];
    const int32_t across = (a + d + g) + (c + f + i) - 2 * (b + e + h);
    const int32_t along = (a + b + c) + (g + h + i) - 2 * (d + e + f);
    const int32_t centreAlongColumn = b - 2 * e + h;
    const int32_t centreAlongRow = d - 2 * e + f;
    const bool column = across >= p.lineContrast && centreAlongColumn >= p.lineCurveMin &&
                        centreAlongColumn <= p.lineCurveMax;
    const bool rowLine =
        along >= p.lineContrast && centreAlongRow >= p.lineCurveMin && centreAlongRow <= p.lineCurveMax;
    return column || rowLine;
}

uint8_t Detailed(uint8_t code, bool detailed) {
    return detailed ? static_cast<uint8_t>(code + kClassDetailOffset) : code;
}

template <typename LineTest>
uint8_t ClassOf(uint32_t gray, const PixelStats& s, const ClassLimits& lim, LineTest&& onLine) {
    const bool detailed = s.devSelected >= lim.detail;
    if (s.dev7 < lim.low7 || s.dev5 < lim.low5 || s.dev3 < lim.low3) {
        if (!detailed) return kClassFlat;
        return lim.area * gray < s.sumSelected ? kClassFlatDetailDark : kClassFlatDetailLight;
    }
    if (s.dev7 < lim.high7 || s.dev5 < lim.high5 || s.dev3 < lim.high3)
        return Detailed(kArea3 * gray >= s.sum3 ? kClassMediumLight : kClassMediumDark, detailed);
    const bool darkerThanMeans = kArea3 * gray < s.sum3 && kArea5 * gray < s.sum5 && kArea7 * gray < s.sum7;
    if (darkerThanMeans || onLine()) return Detailed(kClassHighDark, detailed);
    return Detailed(kClassHighLight, detailed);
}

// Sums and deviations of the three windows of every column of the current row.
void RowStatistics(const WindowTable<false>& sums, const WindowTable<true>& squares, CVRX_Base& b) {
    struct Window {
        uint32_t reach, area;
        WorkBuffer<uint32_t>& sum;
        WorkBuffer<uint32_t>& dev;
    };
    const Window windows[] = {{1, kArea3, b.sum3, b.dev3}, {2, kArea5, b.sum5, b.dev5}, {3, kArea7, b.sum7, b.dev7}};
    for (const Window& w : windows) {
        const uint32_t lower = kWindowReach + 1 + w.reach;  // table row of the window's last source row
        const uint32_t upper = kWindowReach - w.reach;      // the row before its first
        WindowSums(sums.Row(lower), sums.Row(upper), w.reach, b.width, w.sum.get());
        WindowSums(squares.Row(lower), squares.Row(upper), w.reach, b.width, w.dev.get());
        Deviations(w.dev.get(), w.sum.get(), w.area, b.width, w.dev.get());
    }
}

void ClassifyRow(CVRX_Base& b, uint32_t y, const ClassLimits& lim, const uint32_t* sumSelected) {
    const uint8_t* row = RowAt(b.srcPixels, b.srcRowBytes, y);
    const uint8_t* above = RowAt(b.srcPixels, b.srcRowBytes, y == 0 ? 0 : y - 1);
    const uint8_t* below = RowAt(b.srcPixels, b.srcRowBytes, y + 1 == b.height ? y : y + 1);
    uint8_t* classes = b.ClassRow(y);
    PixelStats s;
    for (uint32_t x = 0; x < b.width; ++x) {
        s.sum3 = b.sum3[x], s.sum5 = b.sum5[x], s.sum7 = b.sum7[x];
        s.dev3 = b.dev3[x], s.dev5 = b.dev5[x], s.dev7 = b.dev7[x];
        s.devSelected = b.activeDev[x];
        s.sumSelected = sumSelected[x];
        const uint8_t code =
            ClassOf(row[x], s, lim, [&] { return IsLinePixel(above, row, below, x, b.width, b.baseParams); });
        if ((x & 1u) == 0)
            classes[x / kClassesPerByte] = static_cast<uint8_t>(code << kNibbleBits);
        else
            classes[x / kClassesPerByte] = static_cast<uint8_t>(classes[x / kClassesPerByte] + code);
    }
}

}  // namespace

Result CVRX_Base::ClassifyPixels() {
    classMapRowBytes = ClassMapRowBytes(width);
    if (!classMap.Allocate(static_cast<size_t>(classMapRowBytes) * height)) return kOutOfMemory;
    const size_t tableEntries = WindowTable<false>::kTableRows * WindowTable<false>::TableColumns(width);
    if (!sumTable.Allocate(tableEntries) || !squareTable.Allocate(tableEntries)) return kOutOfMemory;
    for (WorkBuffer<uint32_t>* rowArray : {&dev3, &dev5, &dev7, &sum3, &sum5, &sum7})
        if (!rowArray->Allocate(width)) return kOutOfMemory;

    ClassLimits lim;
    const uint32_t* sumSelected = nullptr;
    switch (baseParams.varianceWindow) {
        case kWindow3: lim.area = kArea3, activeDev = dev3.get(), sumSelected = sum3.get(); break;
        case kWindow5: lim.area = kArea5, activeDev = dev5.get(), sumSelected = sum5.get(); break;
        case kWindow7: lim.area = kArea7, activeDev = dev7.get(), sumSelected = sum7.get(); break;
        default: return kInvalid;
    }
    lim.detail = baseParams.detailVariance * (lim.area * lim.area);
    lim.high3 = baseParams.highVariance * (kArea3 * kArea3);
    lim.high5 = baseParams.highVariance * (kArea5 * kArea5);
    lim.high7 = baseParams.highVariance * (kArea7 * kArea7);
    lim.low3 = baseParams.lowVariance * (kArea3 * kArea3);
    lim.low5 = baseParams.lowVariance * (kArea5 * kArea5);
    lim.low7 = baseParams.lowVariance * (kArea7 * kArea7);

    WindowTable<false> sums(sumTable.get(), width);
    WindowTable<true> squares(squareTable.get(), width);

    for (uint32_t y = 0; y < height; ++y) {
        WindowRows window;
        for (uint32_t k = 0; k < kWindowRows; ++k)
            window[k] = RowAt(srcPixels, srcRowBytes,
                              ClampedRow(static_cast<int64_t>(y) + k - kWindowReach, height));
        if (y == 0) {
            sums.Rebuild(window);
            squares.Rebuild(window);
        } else {
            sums.Advance(window);
            squares.Advance(window);
        }
        RowStatistics(sums, squares, *this);
        ClassifyRow(*this, y, lim, sumSelected);
    }
    ClearBorderClasses();
    sumTable.Reset();
    squareTable.Reset();
    for (WorkBuffer<uint32_t>* rowArray : {&dev3, &dev5, &dev7, &sum3, &sum5, &sum7}) rowArray->Reset();
    activeDev = nullptr;
    return kOk;
}

}  // namespace vrx
