// A synthetic A4 text page at 300 dpi for the toolkit benchmarks.
//
// Lines of glyph-like strokes (dark, slightly soft edges) on a light
// background with mild noise; `reference` is the same page under a smooth
// illumination gradient (the page before levelling), `levelled` the page
// with a flat background.  Deterministic: the same bytes on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace vrx::bench {

constexpr uint32_t kA4Width = 2480;
constexpr uint32_t kA4Height = 3508;

struct SyntheticPage {
    uint32_t width = kA4Width;
    uint32_t height = kA4Height;
    std::vector<uint8_t> levelled;   // width bytes per row
    std::vector<uint8_t> reference;  // width bytes per row
};

const SyntheticPage& TextPage();

// The levelled page thresholded at `threshold` into 1-bit rows
// ((width + 7) / 8 bytes each, 1 = light).
std::vector<uint8_t> BitPage(const SyntheticPage& page, uint8_t threshold, uint32_t& stride);

}  // namespace vrx::bench
