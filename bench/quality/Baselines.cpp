// Otsu from the page's 256-bin histogram; Sauvola from integral images of the
// values and their squares (64-bit sums, exact for any page this size).
#include "Baselines.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vrxquality {
namespace {

constexpr double kSauvolaRange = 128.0;  // dynamic range of the standard deviation

}  // namespace

InkMap InkAtOrBelow(const GrayPage& page, uint8_t level) {
    InkMap map{page.width, page.height, std::vector<uint8_t>(page.pixels.size())};
    for (size_t i = 0; i < page.pixels.size(); ++i) map.ink[i] = page.pixels[i] <= level ? 1 : 0;
    return map;
}

// Walks every split level once, keeping a running count and sum for the dark side and getting the
// light side by subtraction from the totals. A page with a single gray value has no valid split,
// so the level stays 0.
InkMap OtsuInk(const GrayPage& page) {
    std::array<uint64_t, 256> histogram{};
    for (uint8_t v : page.pixels) ++histogram[v];
    const double total = double(page.pixels.size());
    double sumAll = 0.0;
    for (int i = 0; i < 256; ++i) sumAll += double(i) * double(histogram[i]);
    double below = 0.0, sumBelow = 0.0, best = -1.0;
    int bestLevel = 0;
    for (int t = 0; t < 256; ++t) {
        below += double(histogram[t]);
        sumBelow += double(t) * double(histogram[t]);
        const double above = total - below;
        // A split with an empty side has no mean there and would divide by zero.
        if (below == 0.0 || above == 0.0) continue;
        const double meanBelow = sumBelow / below, meanAbove = (sumAll - sumBelow) / above;
        const double between = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        // Strict comparison keeps the lowest of equal levels. With two pixels at 10 and two at
        // 200, every t from 10 to 199 scores 2 * 2 * 190 * 190 = 144400, and 10 is returned.
        if (between > best) {
            best = between;
            bestLevel = t;
        }
    }
    return InkAtOrBelow(page, static_cast<uint8_t>(bestLevel));
}

InkMap SauvolaInk(const GrayPage& page, uint32_t window, double k) {
    const uint32_t w = page.width, h = page.height, r = window / 2;
    // The extra zero row and column let boxes touching the top or left edge use the same four
    // lookups.
    std::vector<uint64_t> sum((size_t(w) + 1) * (h + 1), 0), square((size_t(w) + 1) * (h + 1), 0);
    for (uint32_t y = 0; y < h; ++y) {
        uint64_t rowSum = 0, rowSquare = 0;
        for (uint32_t x = 0; x < w; ++x) {
            const uint64_t v = page.pixels[size_t(y) * w + x];
            rowSum += v;
            rowSquare += v * v;
            sum[size_t(y + 1) * (w + 1) + x + 1] = sum[size_t(y) * (w + 1) + x + 1] + rowSum;
            square[size_t(y + 1) * (w + 1) + x + 1] = square[size_t(y) * (w + 1) + x + 1] + rowSquare;
        }
    }
    auto box = [&](const std::vector<uint64_t>& t, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        // Half-open box: x1 and y1 are excluded. An intermediate difference may wrap below zero,
        // but unsigned arithmetic brings the final sum back exactly.
        return t[size_t(y1) * (w + 1) + x1] - t[size_t(y0) * (w + 1) + x1] - t[size_t(y1) * (w + 1) + x0] +
               t[size_t(y0) * (w + 1) + x0];
    };
    InkMap map{w, h, std::vector<uint8_t>(page.pixels.size())};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // The test comes before the subtraction because the coordinates are unsigned. With r =
            // 15 and w = 100, x = 0 covers columns 0 to 15 and x = 50 covers 35 to 65.
            const uint32_t x0 = x > r ? x - r : 0, y0 = y > r ? y - r : 0;
            const uint32_t x1 = std::min(w, x + r + 1), y1 = std::min(h, y + r + 1);
            const double n = double(x1 - x0) * double(y1 - y0);
            const double mean = double(box(sum, x0, y0, x1, y1)) / n;
            // Rounding can leave a flat window slightly negative, which would make the square root
            // NaN.
            const double variance = std::max(0.0, double(box(square, x0, y0, x1, y1)) / n - mean * mean);
            // With k = 0.2 and mean 200, a flat window gives 160, so its own pixels stay
            // background; a deviation of 64 raises the threshold to 180.
            const double threshold = mean * (1.0 + k * (std::sqrt(variance) / kSauvolaRange - 1.0));
            map.ink[size_t(y) * w + x] = page.pixels[size_t(y) * w + x] <= threshold ? 1 : 0;
        }
    return map;
}

}  // namespace vrxquality
