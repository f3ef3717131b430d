// Sharpening of the luminance plane through the tone table.
//
// Every pixel becomes, with L the tone table, S the page's strength in
// 1/1024 and n the kernel's neighbour count,
//   v = (n * L(C) - sum of L(neighbour)) * S + L(C) * 1024,
// 0 when v is negative, else v >> 10 limited to 255.  Kernel 0 takes the four
// direct neighbours, kernel 1 the four diagonal ones and the four at distance
// two along the axes, kernel 2 those eight and the four diagonal ones at
// distance two.  All values read are the plane before this stage: the rows
// around the current row are copied, already mapped through the tone table
// and with replicated columns on each side, before the row is written.
#include <algorithm>
#include <cstddef>

#include "toolkit/RowLoops.h"
#include "filters/ade/CVRX_ADE.h"

namespace vrx {

namespace {
constexpr int16_t kLastKernel = 2;
constexpr int32_t kShift = 10;
constexpr int32_t kUnit = 1024;
constexpr int32_t kMaxLevel = 255;

// Mapped rows around the current one: row[radius + d] is row y + d, and
// column -radius .. width - 1 + radius of each is addressable.
struct RowWindow {
    const uint8_t* row[5];
};

uint8_t Sharpened(int32_t centre, int32_t neighbourCount, int32_t neighbourSum, int32_t strength) {
    const int32_t v = (neighbourCount * centre - neighbourSum) * strength + centre * kUnit;
    return v < 0 ? 0 : static_cast<uint8_t>(std::min(v >> kShift, kMaxLevel));
}

VRX_PIXEL_LOOP void SharpenRow4(const RowWindow& w, uint32_t width, int32_t strength, uint8_t* out) {
    const uint8_t* up = w.row[0];
    const uint8_t* mid = w.row[1];
    const uint8_t* down = w.row[2];
    for (ptrdiff_t x = 0; x < static_cast<ptrdiff_t>(width); ++x) {
        const int32_t sum = up[x] + down[x] + mid[x - 1] + mid[x + 1];
        out[x] = Sharpened(mid[x], 4, sum, strength);
    }
}

template <bool kOuterCorners>
VRX_PIXEL_LOOP void SharpenRow8or12(const RowWindow& w, uint32_t width, int32_t strength, uint8_t* out) {
    const uint8_t* up2 = w.row[0];
    const uint8_t* up = w.row[1];
    const uint8_t* mid = w.row[2];
    const uint8_t* down = w.row[3];
    const uint8_t* down2 = w.row[4];
    constexpr int32_t count = kOuterCorners ? 12 : 8;
    for (ptrdiff_t x = 0; x < static_cast<ptrdiff_t>(width); ++x) {
        int32_t sum = up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1] + up2[x] + down2[x] + mid[x - 2] + mid[x + 2];
        if (kOuterCorners) sum += up2[x - 2] + up2[x + 2] + down2[x - 2] + down2[x + 2];
        out[x] = Sharpened(mid[x], count, sum, strength);
    }
}

VRX_PIXEL_LOOP void SharpenRow8(const RowWindow& w, uint32_t width, int32_t strength, uint8_t* out) {
    SharpenRow8or12<false>(w, width, strength, out);
}

VRX_PIXEL_LOOP void SharpenRow12(const RowWindow& w, uint32_t width, int32_t strength, uint8_t* out) {
    SharpenRow8or12<true>(w, width, strength, out);
}
}  // namespace

Result CVRX_ADE::Sharpen() {
    const int16_t kernel = param.sharpenKernel;
    if (kernel < 0 || kernel > kLastKernel) return kInvalid;
    const uint32_t radius = kernel == 0 ? 1 : 2;
    const uint32_t copiesHeld = 2 * radius + 1;
    const size_t stride = static_cast<size_t>(width) + 2 * radius;
    WorkBuffer<uint8_t> copies;
    if (!copies.Allocate(copiesHeld * stride)) return kOutOfMemory;

    // Pointer to column 0 of the copy of virtual row v (plane row v clamped).
    auto copyOf = [&](int64_t v) {
        return copies.get() + static_cast<size_t>((v + copiesHeld) % copiesHeld) * stride + radius;
    };
    // The width is read once: a byte store could alias the member, which the
    // copy loop would otherwise read again after every store.
    const uint32_t rowWidth = width;
    auto copyRow = [&](int64_t v) {
        const int64_t y = std::clamp<int64_t>(v, 0, static_cast<int64_t>(height) - 1);
        const uint8_t* in = luma.get() + static_cast<size_t>(y) * rowWidth;
        uint8_t* out = copyOf(v);
        for (uint32_t x = 0; x < rowWidth; ++x) out[x] = toneTable[in[x]];
        for (uint32_t p = 1; p <= radius; ++p) {
            out[-static_cast<int64_t>(p)] = out[0];
            out[static_cast<size_t>(rowWidth) - 1 + p] = out[rowWidth - 1];
        }
    };

    const int64_t r = radius;
    for (int64_t v = -r; v < r; ++v) copyRow(v);
    for (uint32_t y = 0; y < height; ++y) {
        copyRow(static_cast<int64_t>(y) + r);
        RowWindow w{};
        for (int64_t d = -r; d <= r; ++d) w.row[d + r] = copyOf(static_cast<int64_t>(y) + d);
        uint8_t* out = luma.get() + static_cast<size_t>(y) * width;
        if (kernel == 0) RunPixelLoop<SharpenRow4>(w, width, pageSharpenStrength, out);
        else if (kernel == 1) RunPixelLoop<SharpenRow8>(w, width, pageSharpenStrength, out);
        else RunPixelLoop<SharpenRow12>(w, width, pageSharpenStrength, out);
    }
    return kOk;
}

}  // namespace vrx
