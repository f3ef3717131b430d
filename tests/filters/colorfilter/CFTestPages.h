// Colour pages for the colour filter's tests: a light, slightly tinted
// ground with noise, dark neutral text strokes, red, blue and purple marks,
// green dots and a few single green specks.  The same page on every platform.
#pragma once

#include <algorithm>
#include <cstdint>

#include "../ade/AdePage.h"

namespace cftest {

inline vrxtest::TestPage ColourPage(uint32_t w, uint32_t h, uint32_t seed = 1, uint32_t padding = 0,
                                    uint8_t paddingByte = 0) {
    vrxtest::TestPage page(w, h, 24, paddingByte, padding);
    uint32_t noise = seed * 2654435761u + 1u;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int32_t jitter = static_cast<int32_t>((noise >> 16) % 17u) - 8;
            int32_t r = 225 + jitter, g = 220 + jitter, b = 200 + jitter;  // yellowish paper
            if ((x + seed) % 13 < 2 && y % 9 < 6) r = g = b = 40 + jitter;  // text
            if ((x / 7 + y / 5 + seed) % 6 == 0) r = 200 + jitter, g = 50 + jitter, b = 60;  // red stamp
            if ((x * 3 + y * 2 + seed) % 23 < 3) r = 40, g = 70 + jitter, b = 190 + jitter;  // blue ink
            if ((x * 5 + y * 7 + seed) % 41 < 4) r = 150 + jitter, g = 60, b = 200;  // purple hatching
            if ((noise >> 8) % 97 == 0 || (x % 17 < 2 && y % 11 < 2)) r = 30, g = 160, b = 60;  // green specks and dots
            page.SetColour(x, y, static_cast<uint8_t>(std::clamp(r, 0, 255)),
                           static_cast<uint8_t>(std::clamp(g, 0, 255)), static_cast<uint8_t>(std::clamp(b, 0, 255)));
        }
    return page;
}

}  // namespace cftest
