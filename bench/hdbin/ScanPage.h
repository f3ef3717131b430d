// A synthetic scan of an A4 text page for the HD binarization benchmarks.
//
// Gray, unevenly lit paper with sensor noise, a darker band towards the
// binding, lines of glyph-sized strokes with soft edges, a gray picture
// block and scattered specks; sizes follow the resolution so that the
// 300 and 600 dpi pages show the same document.  Deterministic.
#pragma once

#include <cstdint>
#include <vector>

namespace vrx::bench {

struct ScanPage {
    uint32_t resolution;
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> pixels;  // width bytes per row
};

// A4 at `resolution` dpi (2480 x 3508 at 300).
ScanPage MakeScanPage(uint32_t resolution);

}  // namespace vrx::bench
