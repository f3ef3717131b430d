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
#include <algorithm>

#include "filters/ade/AdeFlagMap.h"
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
}  // namespace

Result CVRX_ADE::Classify() {
    flagRowBytes = FlagRowBytes(width);
    if (!flags.Allocate(static_cast<size_t>(flagRowBytes) * height)) return kOutOfMemory;
    if (!window.Allocate(luma.get(), width, height)) return kOutOfMemory;

    // The threshold is compared as an unsigned 32-bit number; the window
    // limits wrap like every other unsigned product.
    const uint32_t threshold = static_cast<uint32_t>(static_cast<int32_t>(param.varianceThreshold));
    const uint32_t limit3 = kArea3 * kArea3 * threshold;
    const uint32_t limit5 = kArea5 * kArea5 * threshold;
    const uint32_t limit7 = kArea7 * kArea7 * threshold;
    const LineLimits lines{param.lineThreshold, param.alongLineMin, param.alongLineMax};
    const int32_t neutralCb = param.neutralCb;
    const int32_t neutralCr = param.neutralCr;
    const bool colourPage = bitCount == kColourBits;

    constexpr uint32_t kHalf5 = 2;
    constexpr uint32_t kHalf7 = 3;
    for (uint32_t y = 0; y < height; ++y) {
        window.ComputeRow(y);
        const uint32_t* s3 = window.Sum3();
        const uint32_t* v3 = window.Variance3();
        const size_t base = static_cast<size_t>(y) * width;
        const uint8_t* up = luma.get() + static_cast<size_t>(y > 0 ? y - 1 : 0) * width;
        const uint8_t* row = luma.get() + base;
        const uint8_t* down = luma.get() + static_cast<size_t>(y + 1 < height ? y + 1 : y) * width;
        uint8_t* flagRow = flags.get() + static_cast<size_t>(y) * flagRowBytes;

        for (uint32_t x = 0; x < width; ++x) {
            if (v3[x] < limit3) continue;
            uint32_t s5 = 0, v5 = 0, s7 = 0, v7 = 0;
            window.Window(kHalf5, x, s5, v5);
            if (v5 < limit5) continue;
            window.Window(kHalf7, x, s7, v7);
            if (v7 < limit7) continue;
            const uint32_t p = row[x];
            bool detail = kArea3 * p < s3[x] && kArea5 * p < s5 && kArea7 * p < s7;
            if (!detail) {
                const uint32_t xl = x > 0 ? x - 1 : 0;
                const uint32_t xr = x + 1 < width ? x + 1 : x;
                const Neighbourhood n{up[xl], up[x], up[xr], row[xl], row[x], row[xr], down[xl], down[x], down[xr]};
                detail = OnVerticalLine(n, lines) || OnHorizontalLine(n, lines);
            }
            if (!detail) continue;
            uint8_t flag = kNeutralDetail;
            if (colourPage) {
                const int32_t cb = cbPlane[base + x];
                const int32_t cr = crPlane[base + x];
                const bool neutral = -neutralCb <= cb && cb <= neutralCb && -neutralCr <= cr && cr <= neutralCr;
                if (!neutral) flag = kColouredDetail;
            }
            MarkFlag(flagRow, x, flag);
        }
    }
    window.Release();
    return kOk;
}

}  // namespace vrx
