// Detail classification of the luminance plane into the flag map.
//
// A pixel is a detail candidate only when its local variance reaches the
// threshold T in the 3 x 3, 5 x 5 and 7 x 7 windows (Vn >= n^4 * T, never a
// division).  A candidate is detail when it is darker than all three window
// means, or failing that when it lies on a thin vertical or horizontal line:
// the contrast across the line A = (sides) - 2 * (line) reaches the line
// threshold and the second difference B along it lies within the along-line
// bounds.  Neighbours outside the page are the nearest pixel inside it.
// Detail of a gray page is neutral; on a colour page it is neutral when both
// colour differences lie within the neutral bounds, coloured otherwise.
//
// A row is classified in a few passes without branches, which vectorise:
// the window tests, the line tests, the colour test, then packing four flags
// to a byte.  The first and last pixel of a row, whose neighbours are
// clamped, take a per-pixel path.
#include <algorithm>

#include "filters/ade/AdeFlagMap.h"
#include "toolkit/RowLoops.h"
#include "filters/ade/CVRX_ADE.h"

namespace vrx {

namespace {
constexpr uint32_t kArea3 = 9;
constexpr uint32_t kArea5 = 25;
constexpr uint32_t kArea7 = 49;

// The eight neighbours and the centre of a pixel.
struct Neighbourhood {
    int32_t ul, u, ur, l, c, r, dl, d, dr;
};

struct LineLimits {
    int32_t contrast;
    int32_t alongMin;
    int32_t alongMax;

    bool Accepts(int32_t across, int32_t along) const {
        return contrast <= across && alongMin <= along && along <= alongMax;
    }
};

bool OnVerticalLine(const Neighbourhood& n, const LineLimits& limits) {
    const int32_t across = (n.ul + n.l + n.dl + n.ur + n.r + n.dr) - 2 * (n.u + n.c + n.d);
    const int32_t along = n.u - 2 * n.c + n.d;
    return limits.Accepts(across, along);
}

bool OnHorizontalLine(const Neighbourhood& n, const LineLimits& limits) {
    const int32_t across = (n.ul + n.u + n.ur + n.dl + n.d + n.dr) - 2 * (n.l + n.c + n.r);
    const int32_t along = n.l - 2 * n.c + n.r;
    return limits.Accepts(across, along);
}

// What the classification of one row reads: the rows above, at and below
// (clamped), the colour differences of a colour page (else null), and the
// window statistics.
struct RowInput {
    const uint8_t* up;
    const uint8_t* row;
    const uint8_t* down;
    const int16_t* cb;
    const int16_t* cr;
    const uint32_t* sum3;
    const uint32_t* variance3;
    AdeWindowStats::Rows window5;
    AdeWindowStats::Rows window7;
};

struct RowLimits {
    uint32_t variance3, variance5, variance7;
    LineLimits lines;
    int32_t neutralCb, neutralCr;
};

uint8_t PixelFlag(const RowInput& in, uint32_t width, const RowLimits& limits, uint32_t x) {
    if (in.variance3[x] < limits.variance3) return kBackground;
    uint32_t s5 = 0, v5 = 0, s7 = 0, v7 = 0;
    in.window5.At(x, s5, v5);
    if (v5 < limits.variance5) return kBackground;
    in.window7.At(x, s7, v7);
    if (v7 < limits.variance7) return kBackground;
    const uint32_t p = in.row[x];
    bool detail = kArea3 * p < in.sum3[x] && kArea5 * p < s5 && kArea7 * p < s7;
    if (!detail) {
        const uint32_t xl = x > 0 ? x - 1 : 0;
        const uint32_t xr = x + 1 < width ? x + 1 : x;
        const Neighbourhood n{in.up[xl],  in.up[x],  in.up[xr],   in.row[xl], in.row[x],
                              in.row[xr], in.down[xl], in.down[x], in.down[xr]};
        detail = OnVerticalLine(n, limits.lines) || OnHorizontalLine(n, limits.lines);
    }
    if (!detail) return kBackground;
    if (in.cb == nullptr) return kNeutralDetail;
    const int32_t cb = in.cb[x];
    const int32_t cr = in.cr[x];
    const bool neutral = -limits.neutralCb <= cb && cb <= limits.neutralCb && -limits.neutralCr <= cr &&
                         cr <= limits.neutralCr;
    return neutral ? kNeutralDetail : kColouredDetail;
}

// Bits of the window tests for pixels 1 .. width - 2 of a row, one byte
// each: kCandidate when the variance reaches the threshold in all three
// windows, kDarker when the pixel is darker than all three means.  Written
// without branches so that the loop vectorises.
constexpr uint8_t kCandidate = 1;
constexpr uint8_t kDarker = 2;

VRX_PIXEL_LOOP void WindowTests(const uint8_t* __restrict row, const uint32_t* __restrict sum3,
                              const uint32_t* __restrict variance3, const AdeWindowStats::Rows w5,
                              const AdeWindowStats::Rows w7, uint32_t width, const RowLimits limits,
                              uint8_t* __restrict codes) {
    constexpr size_t kLo5 = AdeWindowStats::kSideColumns - 2, kHi5 = AdeWindowStats::kSideColumns + 3;
    constexpr size_t kLo7 = AdeWindowStats::kSideColumns - 3, kHi7 = AdeWindowStats::kSideColumns + 4;
    for (size_t x = 1; x + 1 < width; ++x) {
        // Window sums of at most 49 * 255 fit in 16 bits.
        const auto s5 = static_cast<uint16_t>((w5.bottom[x + kHi5] - w5.bottom[x + kLo5]) -
                                              (w5.top[x + kHi5] - w5.top[x + kLo5]));
        const uint32_t q5 = (w5.bottomSq[x + kHi5] - w5.bottomSq[x + kLo5]) - (w5.topSq[x + kHi5] - w5.topSq[x + kLo5]);
        const auto s7 = static_cast<uint16_t>((w7.bottom[x + kHi7] - w7.bottom[x + kLo7]) -
                                              (w7.top[x + kHi7] - w7.top[x + kLo7]));
        const uint32_t q7 = (w7.bottomSq[x + kHi7] - w7.bottomSq[x + kLo7]) - (w7.topSq[x + kHi7] - w7.topSq[x + kLo7]);
        const uint32_t v5 = kArea5 * q5 - static_cast<uint32_t>(s5) * s5;
        const uint32_t v7 = kArea7 * q7 - static_cast<uint32_t>(s7) * s7;
        const bool candidate = (variance3[x] >= limits.variance3) & (v5 >= limits.variance5) & (v7 >= limits.variance7);
        const uint32_t p = row[x];
        const bool darker = (kArea3 * p < sum3[x]) & (kArea5 * p < s5) & (kArea7 * p < s7);
        codes[x] = static_cast<uint8_t>(candidate * kCandidate + darker * kDarker);
    }
}

// Detail (1) or not (0) for pixels 1 .. width - 2 from the window test bits
// and the two thin-line tests.  Every sum of the line tests lies within
// +-6 * 255, so they run on 16-bit values against the 16-bit limits.
VRX_PIXEL_LOOP void InteriorDetail(const uint8_t* __restrict up, const uint8_t* __restrict row,
                                 const uint8_t* __restrict down, uint32_t width, int16_t contrast, int16_t alongMin,
                                 int16_t alongMax, uint8_t* __restrict codes) {
    for (size_t x = 1; x + 1 < width; ++x) {
        const int16_t ul = up[x - 1], u = up[x], ur = up[x + 1];
        const int16_t l = row[x - 1], c = row[x], r = row[x + 1];
        const int16_t dl = down[x - 1], d = down[x], dr = down[x + 1];
        const auto acrossV = static_cast<int16_t>((ul + l + dl + ur + r + dr) - 2 * (u + c + d));
        const auto alongV = static_cast<int16_t>(u - 2 * c + d);
        const auto acrossH = static_cast<int16_t>((ul + u + ur + dl + d + dr) - 2 * (l + c + r));
        const auto alongH = static_cast<int16_t>(l - 2 * c + r);
        const bool vertical = (contrast <= acrossV) & (alongMin <= alongV) & (alongV <= alongMax);
        const bool horizontal = (contrast <= acrossH) & (alongMin <= alongH) & (alongH <= alongMax);
        const uint8_t tests = codes[x];
        codes[x] = static_cast<uint8_t>((tests & kCandidate) & ((tests >> 1) | vertical | horizontal));
    }
}

// Detail of a colour page becomes coloured where a difference lies outside
// the neutral bounds.
VRX_PIXEL_LOOP void MarkColoured(const int16_t* __restrict cbRow, const int16_t* __restrict crRow, size_t begin,
                               size_t end, int32_t neutralCb, int32_t neutralCr, uint8_t* __restrict codes) {
    for (size_t x = begin; x < end; ++x) {
        const int32_t cb = cbRow[x], cr = crRow[x];
        const bool neutral = (-neutralCb <= cb) & (cb <= neutralCb) & (-neutralCr <= cr) & (cr <= neutralCr);
        codes[x] = static_cast<uint8_t>(codes[x] * (kNeutralDetail + !neutral));
    }
}

// Flags of one row, packed four to a byte.
void ClassifyRow(const RowInput& in, uint32_t width, const RowLimits& limits, uint8_t* codes, uint8_t* flagRow) {
    RunPixelLoop<WindowTests>(in.row, in.sum3, in.variance3, in.window5, in.window7, width, limits, codes);
    const LineLimits& lines = limits.lines;
    RunPixelLoop<InteriorDetail>(in.up, in.row, in.down, width, static_cast<int16_t>(lines.contrast),
                   static_cast<int16_t>(lines.alongMin), static_cast<int16_t>(lines.alongMax), codes);
    if (in.cb != nullptr && width > 2) RunPixelLoop<MarkColoured>(in.cb, in.cr, 1, width - 1, limits.neutralCb, limits.neutralCr, codes);
    codes[0] = PixelFlag(in, width, limits, 0);
    if (width > 1) codes[width - 1] = PixelFlag(in, width, limits, width - 1);
    PackFlagRow(codes, width, flagRow);
}
}  // namespace

Result CVRX_ADE::Classify() {
    flagRowBytes = TwoBitRowBytes(width);
    if (!flags.Allocate(static_cast<size_t>(flagRowBytes) * height)) return kOutOfMemory;
    if (!window.Allocate(luma.get(), width, height)) return kOutOfMemory;
    WorkBuffer<uint8_t> codes;  // one row of flags, a byte each
    if (!codes.Allocate(width)) return kOutOfMemory;

    // The threshold is compared as an unsigned 32-bit number; the window
    // limits wrap like every other unsigned product.
    const uint32_t threshold = static_cast<uint32_t>(static_cast<int32_t>(param.varianceThreshold));
    const uint32_t limit3 = kArea3 * kArea3 * threshold;
    const uint32_t limit5 = kArea5 * kArea5 * threshold;
    const uint32_t limit7 = kArea7 * kArea7 * threshold;
    const LineLimits lines{param.lineThreshold, param.alongLineMin, param.alongLineMax};
    const int32_t neutralCb = param.neutralCb;
    const int32_t neutralCr = param.neutralCr;
    const bool colourPage = bitCount == kBitsColour;

    constexpr uint32_t kHalf5 = 2;
    constexpr uint32_t kHalf7 = 3;
    const RowLimits limits{limit3, limit5, limit7, lines, neutralCb, neutralCr};
    for (uint32_t y = 0; y < height; ++y) {
        window.ComputeRow(y);
        const size_t base = static_cast<size_t>(y) * width;
        const RowInput in{luma.get() + static_cast<size_t>(y > 0 ? y - 1 : 0) * width,
                          luma.get() + base,
                          luma.get() + static_cast<size_t>(y + 1 < height ? y + 1 : y) * width,
                          colourPage ? cbPlane.get() + base : nullptr,
                          colourPage ? crPlane.get() + base : nullptr,
                          window.Sum3(),
                          window.Variance3(),
                          window.WindowRows(kHalf5),
                          window.WindowRows(kHalf7)};
        ClassifyRow(in, width, limits, codes.get(), flags.get() + static_cast<size_t>(y) * flagRowBytes);
    }
    window.Release();
    return kOk;
}

}  // namespace vrx
