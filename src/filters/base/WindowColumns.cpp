// Column sums of the three windows, one vectorised pass over the seven rows.
#include "filters/base/WindowColumns.h"

#include "toolkit/RowLoops.h"

namespace vrx {

namespace {

constexpr uint32_t kCentre = kWindowReach;  // index of the page row itself among the window's rows

struct ColumnRows {
    uint32_t* __restrict sum1;
    uint32_t* __restrict sum2;
    uint32_t* __restrict sum3;
    uint32_t* __restrict square1;
    uint32_t* __restrict square2;
    uint32_t* __restrict square3;
};

VRX_PIXEL_LOOP
void ColumnSums(const uint8_t* __restrict r0, const uint8_t* __restrict r1, const uint8_t* __restrict r2,
                const uint8_t* __restrict r3, const uint8_t* __restrict r4, const uint8_t* __restrict r5,
                const uint8_t* __restrict r6, uint32_t width, ColumnRows out) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t a = r0[x], b = r1[x], c = r2[x], d = r3[x], e = r4[x], f = r5[x], g = r6[x];
        const uint32_t s1 = c + d + e;
        const uint32_t s2 = s1 + b + f;
        out.sum1[x] = s1;
        out.sum2[x] = s2;
        out.sum3[x] = s2 + a + g;
        const uint32_t q1 = c * c + d * d + e * e;
        const uint32_t q2 = q1 + b * b + f * f;
        out.square1[x] = q1;
        out.square2[x] = q2;
        out.square3[x] = q2 + a * a + g * g;
    }
}

// Repeats a row's first and last column kWindowReach times beyond its ends.
void ReplicateEdges(uint32_t* row, uint32_t width) {
    for (uint32_t i = 1; i <= kWindowReach; ++i) {
        row[-static_cast<ptrdiff_t>(i)] = row[0];
        row[width - 1 + i] = row[width - 1];
    }
}

}  // namespace

void WindowColumns::Fill(const WindowRows& rows) {
    uint32_t* sums[kWindowCount];
    uint32_t* squares[kWindowCount];
    for (uint32_t reach = 1; reach <= kWindowCount; ++reach) {
        sums[reach - 1] = Row(sums_, reach);
        squares[reach - 1] = Row(squares_, reach);
    }
    static_assert(kWindowRows == 7 && kCentre == 3, "the loop names the seven rows");
    RunPixelLoop<ColumnSums>(rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], width_,
                             ColumnRows{sums[0], sums[1], sums[2], squares[0], squares[1], squares[2]});
    for (uint32_t w = 0; w < kWindowCount; ++w) {
        ReplicateEdges(sums[w], width_);
        ReplicateEdges(squares[w], width_);
    }
}

}  // namespace vrx
