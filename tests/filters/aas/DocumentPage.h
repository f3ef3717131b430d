// Synthetic document pages for the AAS filter's tests and benchmark: lines
// of text strokes on unevenly lit, noisy paper, a photograph-like patch of
// smooth shading and a halftone patch of printed dots.  Sizes scale with the
// page width (A4 at 300 dpi is 2480 pixels wide); the same seed gives the
// same page on every platform.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrxtest {

struct PageNoise {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    }
};

// Pixel rows `rowBytes` apart; bytes after each row's pixels hold `padding`.
inline std::vector<uint8_t> DocumentPage(uint32_t width, uint32_t height, size_t rowBytes, uint32_t seed = 1,
                                         uint8_t padding = 0x5A) {
    std::vector<uint8_t> page(rowBytes * height, padding);
    PageNoise noise{seed};
    const uint32_t unit = std::max<uint32_t>(1, width / 310);  // 8 pixels at 300 dpi
    const uint32_t line = 6 * unit, glyph = 3 * unit + unit / 4, cap = 4 * unit, stem = std::max<uint32_t>(1, unit / 3);
    const uint32_t margin = 2 * line;
    const uint32_t photoLeft = width / 10, photoRight = width / 2, pictureTop = height * 9 / 20,
                   pictureBottom = height * 3 / 4;
    const uint32_t toneLeft = width * 11 / 20, toneRight = width * 9 / 10;
    const uint32_t screen = std::max<uint32_t>(3, unit * 3 / 4);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = page.data() + y * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            const int32_t jitter = static_cast<int32_t>(noise.Next() % 11) - 5;
            int32_t gray = 212 + static_cast<int32_t>((x / 37 + y / 53) % 20) + jitter;
            const bool inPicture = y >= pictureTop && y < pictureBottom;
            if (inPicture && x >= photoLeft && x < photoRight) {
                // A smooth shading with a bright spot and a dark band.
                const int32_t dx = static_cast<int32_t>(x - (photoLeft + photoRight) / 2);
                const int32_t dy = static_cast<int32_t>(y - (pictureTop + pictureBottom) / 2);
                const int32_t spot = 150 - (dx * dx + dy * dy) / static_cast<int32_t>(40 * unit * unit + 1);
                const int32_t band = (x - photoLeft) % (24 * unit) < 6 * unit ? -40 : 0;
                gray = 70 + std::max(spot, 0) + band + static_cast<int32_t>((y - pictureTop) / (2 * unit + 1)) + jitter;
            } else if (inPicture && x >= toneLeft && x < toneRight) {
                // Printed dots whose size follows a gradient.
                const uint32_t cx = (x - toneLeft) % screen, cy = (y - pictureTop) % screen;
                const uint32_t reach = 1 + (x - toneLeft) * (screen - 1) / (toneRight - toneLeft);
                const uint32_t mid = screen / 2;
                const uint32_t d = (cx > mid ? cx - mid : mid - cx) + (cy > mid ? cy - mid : mid - cy);
                if (d < reach) gray = 35 + jitter;
            } else if (!inPicture && x >= margin && x + margin < width && y >= margin && y + margin < height) {
                const uint32_t ly = (y - margin) % line, lx = (x - margin) % glyph;
                const uint32_t cell = (x - margin) / glyph, text = (y - margin) / line;
                const bool gap = ly >= cap || (cell * 7 + text * 3) % 11 == 0;
                const uint32_t shape = (cell * 31 + text * 17) % 5;
                const bool stroke = lx >= unit / 3 && lx < unit / 3 + stem;
                const bool bar = shape < 3 && ly >= cap / 2 && ly < cap / 2 + stem && lx < 2 * unit;
                const bool second = shape % 2 == 0 && lx >= 2 * unit && lx < 2 * unit + stem;
                if (!gap && (stroke || bar || second)) gray = 40 + jitter;
            }
            row[x] = static_cast<uint8_t>(std::clamp(gray, 0, 255));
        }
    }
    return page;
}

}  // namespace vrxtest
