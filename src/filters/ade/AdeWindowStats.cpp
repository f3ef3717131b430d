// Rolling prefix sums of a plane and the window statistics read from them.
//
// Virtual row v (from -3 to height + 2) is plane row v clamped to the page.
// Table row T[v][k] holds the sum of the values of virtual rows -3 .. v over
// extended columns 0 .. k - 1, where extended column c is plane column
// c - 3 clamped; T[-4] is all zero.  The sum over rows y - h .. y + h and
// columns x - h .. x + h is then
//   (T[y+h][x+h+4] - T[y+h][x-h+3]) - (T[y-h-1][x+h+4] - T[y-h-1][x-h+3]).
// Eight table rows in a ring cover y - 4 .. y + 3.
#include "filters/ade/AdeWindowStats.h"

#include <algorithm>

namespace vrx {

namespace {
constexpr int64_t kRingRows = 8;     // virtual rows y - 4 .. y + 3
constexpr uint32_t kSideColumns = 3; // replicated columns on each side
constexpr uint32_t kHalfSize[AdeWindowStats::kWindows] = {1, 2, 3};
constexpr uint32_t kArea[AdeWindowStats::kWindows] = {9, 25, 49};
}  // namespace

bool AdeWindowStats::Allocate(const uint8_t* plane, uint32_t width, uint32_t height) {
    plane_ = plane;
    width_ = width;
    height_ = height;
    tableStride_ = width + 2 * kSideColumns + 1;
    nextVirtualRow_ = -static_cast<int64_t>(kSideColumns);
    const size_t tableEntries = static_cast<size_t>(kRingRows) * tableStride_;
    if (!sumTable_.Allocate(tableEntries) || !squareTable_.Allocate(tableEntries)) return false;
    for (int w = 0; w < kWindows; ++w)
        if (!sums_[w].Allocate(width) || !variances_[w].Allocate(width)) return false;
    // T[-4] is the zero row the first window subtracts; the table is zeroed
    // at allocation.
    return true;
}

void AdeWindowStats::Release() {
    sumTable_.Reset();
    squareTable_.Reset();
    for (int w = 0; w < kWindows; ++w) {
        sums_[w].Reset();
        variances_[w].Reset();
    }
}

uint32_t* AdeWindowStats::SumTableRow(int64_t v) const {
    return sumTable_.get() + static_cast<size_t>((v + kRingRows) % kRingRows) * tableStride_;
}

uint32_t* AdeWindowStats::SquareTableRow(int64_t v) const {
    return squareTable_.get() + static_cast<size_t>((v + kRingRows) % kRingRows) * tableStride_;
}

void AdeWindowStats::AddVirtualRow(int64_t v) {
    const int64_t lastRow = static_cast<int64_t>(height_) - 1;
    const uint8_t* row = plane_ + static_cast<size_t>(std::clamp<int64_t>(v, 0, lastRow)) * width_;
    const uint32_t* above = SumTableRow(v - 1);
    const uint32_t* aboveSq = SquareTableRow(v - 1);
    uint32_t* out = SumTableRow(v);
    uint32_t* outSq = SquareTableRow(v);
    const uint32_t extended = width_ + 2 * kSideColumns;
    const uint32_t first = row[0];
    const uint32_t last = row[width_ - 1];
    uint32_t runSum = 0;
    uint32_t runSq = 0;
    out[0] = 0;
    outSq[0] = 0;
    for (uint32_t k = 0; k < extended; ++k) {
        const uint32_t value = k < kSideColumns ? first : k >= width_ + kSideColumns ? last : row[k - kSideColumns];
        runSum += value;
        runSq += value * value;
        out[k + 1] = above[k + 1] + runSum;
        outSq[k + 1] = aboveSq[k + 1] + runSq;
    }
}

void AdeWindowStats::ComputeRow(uint32_t y) {
    while (nextVirtualRow_ <= static_cast<int64_t>(y) + 3) AddVirtualRow(nextVirtualRow_++);
    for (int w = 0; w < kWindows; ++w) {
        const uint32_t h = kHalfSize[w];
        const uint32_t area = kArea[w];
        const uint32_t* bottom = SumTableRow(static_cast<int64_t>(y) + h);
        const uint32_t* top = SumTableRow(static_cast<int64_t>(y) - h - 1);
        const uint32_t* bottomSq = SquareTableRow(static_cast<int64_t>(y) + h);
        const uint32_t* topSq = SquareTableRow(static_cast<int64_t>(y) - h - 1);
        uint32_t* sum = sums_[w].get();
        uint32_t* variance = variances_[w].get();
        // Column x - h is extended column x - h + 3; the window spans
        // table entries [x - h + 3, x + h + 4).
        const uint32_t lo = kSideColumns - h;
        const uint32_t hi = kSideColumns + h + 1;
        for (uint32_t x = 0; x < width_; ++x) {
            const uint32_t s = (bottom[x + hi] - bottom[x + lo]) - (top[x + hi] - top[x + lo]);
            const uint32_t q = (bottomSq[x + hi] - bottomSq[x + lo]) - (topSq[x + hi] - topSq[x + lo]);
            sum[x] = s;
            variance[x] = area * q - s * s;
        }
    }
}

}  // namespace vrx
