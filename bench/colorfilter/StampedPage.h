// A colour page made from a gray text page: the paper tinted cream, a red
// and a blue stamp (two rings and a bar across) and short red and blue
// strokes drawn in, their noise taken from the gray page's own.  Sizes and
// positions are those of A4 at 300 dpi scaled by the page's width, so a
// 600 dpi page shows the same document.  Deterministic.
#pragma once

#include <cstdint>
#include <vector>

namespace vrx::bench {

// `gray`: width bytes per row; the result: width * 3 bytes per row, red first.
std::vector<uint8_t> StampedPage(const std::vector<uint8_t>& gray, uint32_t width, uint32_t height);

// A page that is colour everywhere, as a photograph or a colour print: the
// hue turns once across the width, saturation and lightness change down the
// page in bands, with a little noise.  Red first.
std::vector<uint8_t> ColourfulPage(uint32_t width, uint32_t height);

}  // namespace vrx::bench
