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

// A 1-bit A4 page at `dpi` (300 or more) covered with bands of combs: dark
// teeth one pixel wide with one-pixel gaps, 24 rows long, each band's teeth
// joined by a dark bar along its bottom; the bands keep their size in pixels,
// so a page of twice the resolution has twice the bands, each twice as wide.
// Every tooth and every gap is a component of its own until the bar (or the
// paper below it) merges it with all the others of its band, thousands of
// merges in one row.
struct CombPage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;        // bytes per row
    std::vector<uint8_t> bits;  // 1 = light
};

CombPage MakeCombPage(uint32_t dpi);

}  // namespace vrx::bench
