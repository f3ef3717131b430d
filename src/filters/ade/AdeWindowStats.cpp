// Rolling prefix sums of a plane and the window statistics read from them.
//
// Virtual row v (from -3 to height + 2) is plane row v clamped to the page.
// Table row T[v][k] holds the sum of the values of virtual rows -3 .. v over
// extended columns 0 .. k - 1, where extended column c is plane column
// c - 3 clamped; T[-4] is all zero.  The sum over rows y - h .. y + h and
// columns x - h .. x + h is then
//   (T[y+h][x+h+4] - T[y+h][x-h+3]) - (T[y-h-1][x+h+4] - T[y-h-1][x-h+3]).
// Eight table rows in a ring cover y - 4 .. y + 3.
#include "toolkit/RowLoops.h"
#include "filters/ade/AdeWindowStats.h"

#include <algorithm>

namespace vrx {

namespace {
constexpr int64_t kRingRows = 8;  // virtual rows y - 4 .. y + 3
constexpr uint32_t kSideColumns = AdeWindowStats::kSideColumns;
}  // namespace

bool AdeWindowStats::Allocate(const uint8_t* plane, uint32_t width, uint32_t height) {
    plane_ = plane;
    width_ = width;
    height_ = height;
    tableStride_ = static_cast<size_t>(width) + 2 * kSideColumns + 1;
    nextVirtualRow_ = -static_cast<int64_t>(kSideColumns);
    const size_t tableEntries = static_cast<size_t>(kRingRows) * tableStride_;
    if (!sumTable_.Allocate(tableEntries) || !squareTable_.Allocate(tableEntries)) return false;
    if (!sum3_.Allocate(width) || !variance3_.Allocate(width)) return false;
    // T[-4] is the zero row the first window subtracts; the table is zeroed
    // at allocation.
    return true;
}

void AdeWindowStats::Release() {
    sumTable_.Reset();
    squareTable_.Reset();
    sum3_.Reset();
    variance3_.Reset();
}

uint16_t* AdeWindowStats::SumTableRow(int64_t v) const {
    return sumTable_.get() + static_cast<size_t>((v + kRingRows) % kRingRows) * tableStride_;
}

uint32_t* AdeWindowStats::SquareTableRow(int64_t v) const {
    return squareTable_.get() + static_cast<size_t>((v + kRingRows) % kRingRows) * tableStride_;
}

void AdeWindowStats::AddVirtualRow(int64_t v) {
    const int64_t lastRow = static_cast<int64_t>(height_) - 1;
    const uint8_t* row = plane_ + static_cast<size_t>(std::clamp<int64_t>(v, 0, lastRow)) * width_;
    const uint16_t* above = SumTableRow(v - 1);
    const uint32_t* aboveSq = SquareTableRow(v - 1);
    uint16_t* out = SumTableRow(v);
    uint32_t* outSq = SquareTableRow(v);
    uint32_t runSum = 0;
    uint32_t runSq = 0;
    out[0] = 0;
    outSq[0] = 0;
    // Extended column k holds plane column k - 3, clamped to the row.
    auto add = [&](size_t k, uint32_t value) {
        runSum += value;
        runSq += value * value;
        out[k + 1] = static_cast<uint16_t>(above[k + 1] + runSum);
        outSq[k + 1] = aboveSq[k + 1] + runSq;
    };
    // The width is read once: the table stores could alias the member, and
    // reading it again after each store would hold the loop on them.
    const uint32_t width = width_;
    size_t k = 0;
    for (uint32_t i = 0; i < kSideColumns; ++i) add(k++, row[0]);
    for (uint32_t x = 0; x < width; ++x) add(k++, row[x]);
    for (uint32_t i = 0; i < kSideColumns; ++i) add(k++, row[width - 1]);
}

namespace {
// 3 x 3 sums and scaled variances along a row: the window at x spans table
// entries [x, x + 3) between table rows `top` (exclusive) and `bottom`.  A
// 3 x 3 sum is at most 9 * 255 and so fits in 16 bits, which lets the square
// be a 16 x 16-bit product.
VRX_PIXEL_LOOP void Window3Row(const uint16_t* __restrict bottom, const uint16_t* __restrict top,
                const uint32_t* __restrict bottomSq, const uint32_t* __restrict topSq, uint32_t width,
                uint32_t* __restrict sum, uint32_t* __restrict variance) {
    constexpr uint32_t kArea = 9;
    constexpr uint32_t kLo = kSideColumns - 1;
    constexpr uint32_t kHi = kSideColumns + 2;
    for (size_t x = 0; x < width; ++x) {
        const auto s = static_cast<uint16_t>((bottom[x + kHi] - bottom[x + kLo]) - (top[x + kHi] - top[x + kLo]));
        const uint32_t q = (bottomSq[x + kHi] - bottomSq[x + kLo]) - (topSq[x + kHi] - topSq[x + kLo]);
        sum[x] = s;
        variance[x] = kArea * q - static_cast<uint32_t>(s) * s;
    }
}
}  // namespace

void AdeWindowStats::ComputeRow(uint32_t y) {
    while (nextVirtualRow_ <= static_cast<int64_t>(y) + kLargestHalf) AddVirtualRow(nextVirtualRow_++);
    for (uint32_t half = 1; half <= kLargestHalf; ++half) {
        Rows& r = rows_[half];
        r.bottom = SumTableRow(static_cast<int64_t>(y) + half);
        r.top = SumTableRow(static_cast<int64_t>(y) - half - 1);
        r.bottomSq = SquareTableRow(static_cast<int64_t>(y) + half);
        r.topSq = SquareTableRow(static_cast<int64_t>(y) - half - 1);
        r.half = half;
    }
    const Rows& r3 = rows_[1];
    RunPixelLoop<Window3Row>(r3.bottom, r3.top, r3.bottomSq, r3.topSq, width_, sum3_.get(), variance3_.get());
}

}  // namespace vrx
