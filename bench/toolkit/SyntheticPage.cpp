// Synthetic A4 text page (see SyntheticPage.h).
#include "SyntheticPage.h"

#include <algorithm>
#include <random>

namespace vrx::bench {

namespace {

constexpr uint32_t kMargin = 200;        // about 17 mm
constexpr uint32_t kLinePitch = 50;      // 12 pt leading at 300 dpi
constexpr uint32_t kGlyphHeight = 30;
constexpr uint32_t kGlyphPitch = 24;
// Side of the square pen in pixels; Glyph subtracts it from the cell so that strokes stay inside.
constexpr uint32_t kStroke = 4;
constexpr uint8_t kInk = 30;
constexpr uint8_t kPaper = 232;

// Drags a square pen from one point to the other. The pen hangs to the right of and below each
// point, reaching x + 3 and y + 3, and nothing is clipped, so callers must leave that room.
void Stroke(std::vector<uint8_t>& page, uint32_t width, int x0, int y0, int x1, int y1) {
    // The added 1 keeps the divisor above zero when both ends coincide, and makes each step
    // shorter than a pixel, so the line has no holes.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
        for (int dy = 0; dy < static_cast<int>(kStroke); ++dy)
            for (int dx = 0; dx < static_cast<int>(kStroke); ++dx)
                page[static_cast<size_t>(y + dy) * width + static_cast<size_t>(x + dx)] = kInk;
    }
}

// One glyph: two to four strokes inside a cell.
void Glyph(std::vector<uint8_t>& page, uint32_t width, int x, int y, std::mt19937& random) {
    // Gives w = 16 and h = 26. Start offsets of 0 to 16 plus the pen cover columns 0 to 19,
    // leaving 4 clear columns before the next glyph.
    const int w = static_cast<int>(kGlyphPitch - kStroke - 4), h = static_cast<int>(kGlyphHeight - kStroke);
    const int strokes = 2 + static_cast<int>(random() % 3);
    for (int s = 0; s < strokes; ++s) {
        // Each coordinate is drawn in its own declarator, which fixes the order of the draws; as
        // arguments of one call their order would be unspecified and the page could differ between
        // compilers.
        const int ax = x + static_cast<int>(random() % (w + 1)), ay = y + static_cast<int>(random() % (h + 1));
        const int bx = x + static_cast<int>(random() % (w + 1)), by = y + static_cast<int>(random() % (h + 1));
        Stroke(page, width, ax, ay, bx, by);
    }
}

SyntheticPage MakeTextPage() {
    SyntheticPage page;
    const uint32_t w = page.width, h = page.height;
    // The fixed seed, with a generator whose sequence the C++ standard defines, gives the same
    // page on every run.
    std::mt19937 random(20240601);
    std::vector<uint8_t> ink(static_cast<size_t>(w) * h, kPaper);
    // Lines start at 200 and the last at 3250, since 3250 + 50 is still below 3308: 62 lines.
    for (uint32_t y = kMargin; y + kLinePitch < h - kMargin; y += kLinePitch) {
        uint32_t x = kMargin;
        // Room for the longest word: 10 letters and a space take 11 pitches, so 12 keep it clear
        // of the right margin.
        while (x + 12 * kGlyphPitch < w - kMargin) {
            const uint32_t letters = 2 + random() % 9;
            for (uint32_t k = 0; k < letters; ++k, x += kGlyphPitch)
                Glyph(ink, w, static_cast<int>(x), static_cast<int>(y), random);
            x += kGlyphPitch;  // word space
        }
    }
    // Soft edges (3-tap blur in both directions) and paper noise.
    page.levelled.resize(ink.size());
    // Reads from ink and writes to levelled, so pixels already blurred do not feed into their
    // neighbours.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t sum = 0;
            for (int d = -1; d <= 1; ++d) {
                const uint32_t xx = std::clamp<int>(static_cast<int>(x) + d, 0, static_cast<int>(w) - 1);
                const uint32_t yy = std::clamp<int>(static_cast<int>(y) + d, 0, static_cast<int>(h) - 1);
                // Adds six samples, the centre twice, hence the division by 6 below. At the border
                // the clamped index repeats the edge pixel.
                sum += ink[static_cast<size_t>(y) * w + xx] + ink[static_cast<size_t>(yy) * w + x];
            }
            const int noise = static_cast<int>(random() % 7) - 3;
            page.levelled[static_cast<size_t>(y) * w + x] =
                static_cast<uint8_t>(std::clamp(static_cast<int>(sum / 6) + noise, 0, 255));
        }
    // Before levelling: illumination falls off by up to 40 levels to one corner.
    page.reference.resize(ink.size());
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Multiplied before dividing, as (x + y) / (w + h) alone would be 0 everywhere. In the
            // bottom right corner 40 * 5986 / 5988 truncates to 39.
            const uint32_t shade = 40 * (x + y) / (w + h);
            const uint8_t p = page.levelled[static_cast<size_t>(y) * w + x];
            // Ink can be darker than the shade: 27 under a shade of 39 becomes 0, where a plain
            // subtraction would wrap to a light 244.
            page.reference[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(p > shade ? p - shade : 0);
        }
    return page;
}

}  // namespace

const SyntheticPage& TextPage() {
    // Built once, on the first call, and shared by all later callers.
    static const SyntheticPage page = MakeTextPage();
    return page;
}

// The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Unused bits at the end of a
// row would stay 0, but 2480 pixels fill 310 bytes exactly.
std::vector<uint8_t> BitPage(const SyntheticPage& page, uint8_t threshold, uint32_t& stride) {
    stride = (page.width + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * page.height, 0);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.levelled[static_cast<size_t>(y) * page.width + x] >= threshold)
                bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return bits;
}

CombPage MakeCombPage(uint32_t dpi) {
    constexpr uint32_t kBaseDpi = 300;
    constexpr uint32_t kToothRows = 24;  // the same at every resolution
    constexpr uint32_t kBarRows = 2;
    constexpr uint32_t kPaperRows = 6;
    CombPage page;
    page.width = kA4Width * dpi / kBaseDpi;
    page.height = kA4Height * dpi / kBaseDpi;
    page.stride = (page.width + 7) / 8;
    page.bits.assign(static_cast<size_t>(page.stride) * page.height, 0xFF);
    // 32 rows per band. At 300 dpi the 3508 rows hold 109 full bands and 20 rows of teeth without
    // a bar.
    constexpr uint32_t kBand = kToothRows + kBarRows + kPaperRows;
    for (uint32_t y = 0; y < page.height; ++y) {
        const uint32_t inBand = y % kBand;
        if (inBand >= kToothRows + kBarRows) continue;
        uint8_t* row = page.bits.data() + static_cast<size_t>(y) * page.stride;
        // Teeth on the odd columns (bits 0x55 dark), the bar dark throughout.
        const uint8_t dark = inBand < kToothRows ? 0x55 : 0xFF;
        // Inverted because 1 is light: 0x55 becomes 0xAA, with column 0 light and column 1 dark,
        // and the bar becomes 0x00.
        for (uint32_t b = 0; b < page.stride; ++b) row[b] = static_cast<uint8_t>(~dark);
    }
    return page;
}

}  // namespace vrx::bench
