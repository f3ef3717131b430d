// The pages of the side-by-side benchmark, A4 at 300 or 600 dpi, gray
// (width bytes per row) unless said otherwise.  Deterministic.
//
// - scan: the HD binarization benchmark's scan (shaded paper, binding
//   shadow, noise, glyph lines, a picture block, specks) with a coffee stain
//   laid over it and every third band of lines printed at lower contrast;
// - dense: small print (glyphs of about 1.4 mm at 300 dpi, 2-pixel strokes,
//   lines 2.5 mm apart) over the whole page on shaded, noisy paper;
// - handwriting: pen strokes that wander along lines (joined loops of
//   varying height and slant), 3 to 4 pixels wide, in a bluish-gray ink;
// - a real page tiled to A4: the file's pixels repeated, gray (and in
//   colour for a colour file, bench/common/RealPage.h).
#pragma once

#include <cstdint>
#include <vector>

namespace vrx::bench {

struct GrayPage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

GrayPage ScanLikePage(uint32_t resolution);
GrayPage DensePrintPage(uint32_t resolution);
GrayPage HandwritingPage(uint32_t resolution);

// `tile` repeated over an A4 page at `resolution`.
GrayPage TiledPage(const GrayPage& tile, uint32_t resolution);

// The same for interleaved pixels of `bytesPerPixel` bytes (3 for RGB):
// `tile` holds `tileWidth` x `tileHeight` of them, the result `width` x
// `height`, both without row padding.
std::vector<uint8_t> TiledPixels(const std::vector<uint8_t>& tile, uint32_t tileWidth, uint32_t tileHeight,
                                 uint32_t bytesPerPixel, uint32_t width, uint32_t height);

}  // namespace vrx::bench
