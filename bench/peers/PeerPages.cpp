/*
 * Produces the benchmark's gray pages: a scan page reworked in place, print and handwriting drawn
 * on shaded paper, and a tile repeated over a sheet. Drawn features are placed in 1/300 inch units
 * and scaled to pixels. Print lays paper and ink in one pass, whereas handwriting finishes the
 * paper before the first stroke, because strokes darken what is already there. Fixed seeds and a
 * fixed draw order make the pages repeatable.
 */
#include "PeerPages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../hdbin/ScanPage.h"

namespace vrx::bench {
namespace {

constexpr double kA4WidthInches = 8.2677;
constexpr double kA4HeightInches = 11.693;
constexpr double kUnitsPerInch = 300.0;  // drawings are laid out in 1/300 inch

struct Noise {
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

GrayPage A4(uint32_t resolution) {
    GrayPage page;
    page.width = static_cast<uint32_t>(kA4WidthInches * resolution + 0.5);
    page.height = static_cast<uint32_t>(kA4HeightInches * resolution + 0.5);
    page.pixels.resize(static_cast<size_t>(page.width) * page.height);
    return page;
}

// Paper shading with a binding shadow and sensor noise, at (ux, uy) in units.
int32_t Paper(double ux, double uy, Noise& noise) {
    int32_t v = 214 + static_cast<int32_t>(8 * std::sin(ux / 400) + 6 * std::cos(uy / 530)) -
                static_cast<int32_t>(uy / 500);
    if (ux < 140) v -= static_cast<int32_t>(140 - ux) / 3;
    return v + static_cast<int32_t>(noise.Next() % 9) - 4;
}

uint8_t Clamp(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Ink of a small glyph cell (12 x 17 units, strokes 2 units) for shape 0-7.
bool SmallGlyph(uint32_t shape, uint32_t lx, uint32_t ly) {
    if (lx >= 12 || ly >= 17) return false;
    const bool stem = lx < 2;
    // Bits 1, 2 and 4 of shape switch the horizontal strokes. Shape 6 has middle and bottom and,
    // being at least 5, the lower right side too, which closes a box.
    const bool top = (shape & 1) && ly < 2;
    const bool middle = (shape & 2) && ly >= 8 && ly < 10;
    const bool bottom = (shape & 4) && ly >= 15;
    const bool right = shape >= 5 && lx >= 10 && ly >= 8;
    return stem || top || middle || bottom || right;
}

}  // namespace

GrayPage ScanLikePage(uint32_t resolution) {
    const ScanPage scan = MakeScanPage(resolution);
    GrayPage page{scan.width, scan.height, scan.pixels};
    const double scale = resolution / kUnitsPerInch;
    constexpr double kStainX = 1650, kStainY = 900, kStainRadius = 260;
    constexpr uint32_t kPaleBand = 150;  // units of lines printed pale, every third band
    constexpr int32_t kPaper = 214;
    for (uint32_t y = 0; y < page.height; ++y) {
        const double uy = y / scale;
        const bool pale = static_cast<uint32_t>(uy / kPaleBand) % 3 == 1;
        for (uint32_t x = 0; x < page.width; ++x) {
            const double ux = x / scale;
            uint8_t& p = page.pixels[static_cast<size_t>(y) * page.width + x];
            int32_t v = p;
            // Paper lies well above 100 and is left alone; ink, specks and the picture's dark end
            // are lifted. Ink of 40 becomes 214 - 174 * 2 / 5 = 145.
            if (pale && v < 100) v = kPaper - (kPaper - v) * 2 / 5;  // text at a third of the contrast
            // The factor 1.3 flattens the circle to an ellipse with half-axes of 260 and 200
            // units. The centre loses 45, so ink of 40 falls to -5 and needs the clamp; at d =
            // 0.95 the loss is 4 plus 25 for the rim.
            const double d = std::hypot(ux - kStainX, (uy - kStainY) * 1.3) / kStainRadius;
            if (d < 1.0) v -= static_cast<int32_t>(45 * (1.0 - d * d)) + (d > 0.9 ? 25 : 0);  // darker rim
            p = Clamp(v);
        }
    }
    return page;
}

GrayPage DensePrintPage(uint32_t resolution) {
    GrayPage page = A4(resolution);
    const double scale = resolution / kUnitsPerInch;
    constexpr uint32_t kMargin = 100, kLinePitch = 30, kCellPitch = 15;
    Noise noise{0x2545F491u};
    for (uint32_t y = 0; y < page.height; ++y) {
        const double uy = y / scale;
        const uint32_t sy = static_cast<uint32_t>(uy);
        for (uint32_t x = 0; x < page.width; ++x) {
            const double ux = x / scale;
            const uint32_t sx = static_cast<uint32_t>(ux);
            int32_t v = Paper(ux, uy, noise);
            // The lower bounds keep the unsigned subtractions below from wrapping. The last text
            // line starts at 3400 and the bottom margin cuts it after 8 units.
            if (sx >= kMargin && sy >= kMargin && sx + kMargin < 2480 && sy + kMargin < 3508) {
                const uint32_t row = (sy - kMargin) / kLinePitch, cell = (sx - kMargin) / kCellPitch;
                const bool gap = (cell * 5 + row * 7) % 9 == 0;  // spaces between words
                // Because 13 is odd, the eight cells between two gaps show each shape once: cells
                // 1 to 8 of row 0 give 5, 2, 7, 4, 1, 6, 3, 0.
                if (!gap && SmallGlyph((cell * 13 + row * 5) % 8, (sx - kMargin) % kCellPitch, (sy - kMargin) % kLinePitch))
                    v = 50 + static_cast<int32_t>(noise.Next() % 40);
            }
            page.pixels[static_cast<size_t>(y) * page.width + x] = Clamp(v);
        }
    }
    return page;
}

GrayPage HandwritingPage(uint32_t resolution) {
    GrayPage page = A4(resolution);
    const double scale = resolution / kUnitsPerInch;
    Noise noise{0x61C88647u};
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            page.pixels[static_cast<size_t>(y) * page.width + x] = Clamp(Paper(x / scale, y / scale, noise));
    // Each line: a pen point moving right along a loop curve; the pen is a
    // disc of 3.5 units, darker where it moves slowly.
    constexpr double kLinePitch = 110, kTop = 200, kLeft = 180, kRight = 2300, kPen = 1.75;
    const double pen = kPen * scale;
    // A separate stream, drawn per step of t and not per pixel, so the strokes follow the same
    // path at 300 and 600 dpi.
    Noise shape{0x9E3779B9u};
    for (double line = kTop; line + kLinePitch < 3400; line += kLinePitch) {
        double height = 25, slant = 0.3;
        for (double t = 0; kLeft + t * 9 < kRight; t += 0.02) {
            if (static_cast<uint32_t>(t * 50) % 40 == 0) {  // a new word: its own height and slant
                height = 18 + shape.Next() % 20;
                slant = 0.1 + (shape.Next() % 40) / 100.0;
            }
            if (std::fmod(t, 9.0) > 8.2) continue;  // the space after a word
            // Runs from -height to 0, so line is the baseline and the loops rise above it;
            // subtracting ly * slant below leans their tops to the right.
            const double ly = -height * (0.5 + 0.5 * std::sin(t * 2.2));
            const double ux = kLeft + t * 9 + 6 * std::cos(t * 2.2) - ly * slant, uy = line + ly;
            const double cx = ux * scale, cy = uy * scale;
            const int32_t ink = 70 + static_cast<int32_t>(shape.Next() % 30);
            // At 300 dpi pen is 1.75: the box spans -2 to 2 and the disc test leaves 3 x 3 pixels.
            // At 600 dpi it is 3.5 and the disc is 7 pixels wide.
            for (int32_t dy = -static_cast<int32_t>(pen) - 1; dy <= static_cast<int32_t>(pen) + 1; ++dy)
                for (int32_t dx = -static_cast<int32_t>(pen) - 1; dx <= static_cast<int32_t>(pen) + 1; ++dx) {
                    const int64_t px = static_cast<int64_t>(cx) + dx, py = static_cast<int64_t>(cy) + dy;
                    if (px < 0 || py < 0 || px >= page.width || py >= page.height || dx * dx + dy * dy > pen * pen) continue;
                    uint8_t& p = page.pixels[static_cast<size_t>(py) * page.width + static_cast<size_t>(px)];
                    // Discs carry inks from 70 to 99 and the darkest one wins. Where the pen is
                    // slow more discs overlap, which is what darkens the stroke there.
                    p = std::min<uint8_t>(p, Clamp(ink));
                }
        }
    }
    return page;
}

GrayPage TiledPage(const GrayPage& tile, uint32_t resolution) {
    GrayPage page = A4(resolution);
    page.pixels = TiledPixels(tile.pixels, tile.width, tile.height, 1, page.width, page.height);
    return page;
}

std::vector<uint8_t> TiledPixels(const std::vector<uint8_t>& tile, uint32_t tileWidth, uint32_t tileHeight,
                                 uint32_t bytesPerPixel, uint32_t width, uint32_t height) {
    const size_t tileRow = static_cast<size_t>(tileWidth) * bytesPerPixel;
    const size_t row = static_cast<size_t>(width) * bytesPerPixel;
    std::vector<uint8_t> pixels(row * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = tile.data() + static_cast<size_t>(y % tileHeight) * tileRow;
        uint8_t* out = pixels.data() + static_cast<size_t>(y) * row;
        // The last copy is cut to fit: a 2480-byte row from a 1000-byte tile row takes 1000, 1000
        // and 480. Both tile sizes must be nonzero, since x advances by tileRow and y is reduced
        // modulo tileHeight.
        for (size_t x = 0; x < row; x += tileRow) std::memcpy(out + x, in, std::min(tileRow, row - x));
    }
    return pixels;
}

}  // namespace vrx::bench
