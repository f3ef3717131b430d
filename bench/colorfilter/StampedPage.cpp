/*
 * Builds two interleaved RGB test pages by arithmetic, one recoloured from a gray page and one
 * from position alone. The first converts each pixel to A4-300 coordinates, so the stamp test and
 * the stroke patterns work in one fixed scale. The second carries a noise generator from pixel to
 * pixel, so its values depend on the visiting order.
 */
#include "StampedPage.h"

#include <algorithm>
#include <cmath>

namespace vrx::bench {
namespace {

constexpr double kA4Width300 = 2480.0;

// A stamp of A4-300 size: two rings and a bar across, centred at (cx, cy).
bool Stamp(double x, double y, double cx, double cy) {
    // The bar stops at the inner ring because it also needs d < 190.
    const double d = std::hypot(x - cx, y - cy);
    return (d > 230 && d < 242) || (d > 190 && d < 198) || (std::fabs(y - cy) < 20 && d < 190);
}

}  // namespace

std::vector<uint8_t> StampedPage(const std::vector<uint8_t>& gray, uint32_t width, uint32_t height) {
    const double unit = width / kA4Width300;  // pixels per A4-300 pixel
    std::vector<uint8_t> page(static_cast<size_t>(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int32_t level = gray[i];
            // The low three bits give 0 to 7: level 213 gives 5, so red ink becomes 205, 45, 55.
            const int32_t n = level & 7;  // the page's own noise, reused for the inks
            const double ux = x / unit, uy = y / unit;
            const uint32_t sx = static_cast<uint32_t>(ux), sy = static_cast<uint32_t>(uy);
            int32_t r = level + 4, g = level, b = level - 18;
            // Slanted strokes three units wide, repeating every 97 units across and moving two
            // units left per row.
            const bool red = Stamp(ux, uy, 1800, 2900) || ((sx + 2 * sy) % 97 < 3 && sy > 3100 && sy < 3300);
            const bool blue = Stamp(ux, uy, 700, 600) || ((3 * sx + sy) % 89 < 3 && sy > 2000 && sy < 2150);
            if (red) r = 200 + n, g = 40 + n, b = 50 + n;
            if (blue) r = 40 + n, g = 60 + n, b = 180 + n;
            uint8_t* p = page.data() + i * 3;
            p[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
    return page;
}

std::vector<uint8_t> ColourfulPage(uint32_t width, uint32_t height) {
    constexpr double kBands = 7.0;
    std::vector<uint8_t> page(static_cast<size_t>(width) * height * 3);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < height; ++y) {
        // Runs from 0 up to 1 in each band: at height 3500, row 750 gives 0.5, so saturation 0.55
        // and lightness 0.6.
        const double band = std::fmod(y * kBands / height, 1.0);
        const double saturation = 0.2 + 0.7 * band, lightness = 0.35 + 0.5 * (1.0 - band);
        for (uint32_t x = 0; x < width; ++x) {
            const double hue = 6.0 * x / width;  // sextants of the colour wheel
            const double f = hue - std::floor(hue);
            const int sextant = static_cast<int>(hue) % 6;
            // One channel is full, one is zero and the third ramps, so neighbouring sextants meet
            // without a step.
            const double rising[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
            noise = noise * 1103515245u + 12345u;
            // From -4 to 4, added equally to all three channels so that the noise changes
            // brightness far more than hue.
            const int32_t jitter = static_cast<int32_t>((noise >> 16) % 9u) - 4;
            uint8_t* p = page.data() + (static_cast<size_t>(y) * width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                const double v = 255.0 * lightness * (1.0 - saturation + saturation * rising[sextant][c]);
                p[c] = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(v) + jitter, 0, 255));
            }
        }
    }
    return page;
}

}  // namespace vrx::bench
