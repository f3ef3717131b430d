/*
 * Builds a gray A4 page pixel by pixel: shaded paper first, then text or picture, then specks,
 * each layer adjusting or replacing one running value. Positions are turned into 1/300 inch units
 * before anything is drawn, so the layout holds at other resolutions. One noise stream feeds the
 * layers in scan order, so an added or dropped draw changes the noise of the pixels after it.
 */
#include "ScanPage.h"

#include <algorithm>

namespace vrx::bench {

namespace {
constexpr double kA4WidthInches = 8.2677;
constexpr double kA4HeightInches = 11.693;

struct Noise {
    uint32_t state = 0x9E3779B9u;
    uint32_t Next() {
        // Xorshift step: a zero state would yield only zeros, so the seed must be nonzero.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// Ink coverage of a glyph cell at (lx, ly) in units of 1/300 inch.
bool Glyph(uint32_t shape, uint32_t lx, uint32_t ly) {
    const bool stem = lx >= 3 && lx < 6;
    const bool bar = shape < 3 && ly >= 13 && ly < 16 && lx < 18;
    const bool second = shape % 2 == 0 && lx >= 15 && lx < 18;
    const bool bowl = shape == 3 && (ly < 3 || ly >= 27) && lx < 18;
    // ly / 2 moves the stroke one unit right every two rows; at ly 29 it covers lx 14 to 16, still
    // inside the 18-unit glyph.
    const bool diagonal = shape == 4 && lx >= ly / 2 && lx < ly / 2 + 3;
    return stem || bar || second || bowl || diagonal;
}
}  // namespace

ScanPage MakeScanPage(uint32_t resolution) {
    ScanPage page;
    page.resolution = resolution;
    page.width = static_cast<uint32_t>(kA4WidthInches * resolution + 0.5);
    page.height = static_cast<uint32_t>(kA4HeightInches * resolution + 0.5);
    page.pixels.resize(static_cast<size_t>(page.width) * page.height);
    const double scale = resolution / 300.0;  // page units are 1/300 inch
    Noise noise;
    for (uint32_t y = 0; y < page.height; ++y) {
        const uint32_t uy = static_cast<uint32_t>(y / scale);
        for (uint32_t x = 0; x < page.width; ++x) {
            const uint32_t ux = static_cast<uint32_t>(x / scale);
            int32_t v = 212 + static_cast<int32_t>((ux / 50 + uy / 70) % 16) - static_cast<int32_t>(uy / 400);
            if (ux < 120) v -= static_cast<int32_t>(120 - ux) / 3;  // shadow of the binding
            v += static_cast<int32_t>(noise.Next() % 9) - 4;
            // Text: lines of 30-unit glyphs every 50 units, inside the margins.
            if (ux >= 180 && ux < 2300 && uy >= 180 && uy < 3300 && !(uy >= 1500 && uy < 2100 && ux < 1300)) {
                const uint32_t row = (uy - 180) / 50, ly = (uy - 180) % 50;
                const uint32_t cell = (ux - 180) / 26, lx = (ux - 180) % 26;
                if (ly < 30 && (cell * 7 + row * 3) % 11 != 0 && Glyph((cell * 31 + row * 17) % 5, lx, ly))
                    v = 40 + static_cast<int32_t>(noise.Next() % 30);
            }
            // A picture: a gray gradient block with texture.
            if (uy >= 1500 && uy < 2100 && ux >= 180 && ux < 1300)
                v = 60 + static_cast<int32_t>((ux - 180) / 8) + static_cast<int32_t>(noise.Next() % 25);
            // Drawn per pixel, not per unit: about 435 specks at 300 dpi, and some four times as
            // many, each half as wide, at 600.
            if (noise.Next() % 20000 == 0) v = 30;  // specks
            page.pixels[static_cast<size_t>(y) * page.width + x] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    }
    return page;
}

}  // namespace vrx::bench
