// Clearing the class codes next to saturated runs at the page edges.
//
// A scanner's black or white surround, or a margin clipped to 0 or 255,
// would otherwise look like detail where it meets the page.  Every row and
// every column is walked in from both ends: a run of saturated pixels that
// starts at an end, and six pixels beyond it, get code 0.  When the run from
// the first end already covers the whole line, the other end is skipped.
#include "filters/base/CVRX_Base.h"

#include <algorithm>

#include "core/PixelLimits.h"

namespace vrx {

namespace {

constexpr uint32_t kClearBeyondRun = 6;

bool Saturated(uint8_t gray) { return gray == kBlack || gray == kWhite; }

// Length of the saturated run at the start of a line of `length` pixels,
// pixel i read by `gray(i)`.
template <typename Gray>
uint32_t SaturatedRun(uint32_t length, Gray&& gray) {
    uint32_t n = 0;
    while (n < length && Saturated(gray(n))) ++n;
    return n;
}

// Clears the codes of one line (a row or a column of `length` pixels) from
// both ends: `gray(i)` reads and `clear(i)` clears position i of the line.
template <typename Gray, typename Clear>
void ClearLine(uint32_t length, Gray&& gray, Clear&& clear) {
    const uint32_t n = SaturatedRun(length, gray);
    uint32_t cleared = 0;
    if (n > 0) {
        cleared = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{n} + kClearBeyondRun, length));
        for (uint32_t i = 0; i < cleared; ++i) clear(i);
    }
    if (cleared == length) return;
    const uint32_t last = length - 1;
    const uint32_t back = SaturatedRun(length, [&](uint32_t i) { return gray(last - i); });
    if (back == 0) return;
    const auto clearedBack = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{back} + kClearBeyondRun, length));
    for (uint32_t i = 0; i < clearedBack; ++i) clear(last - i);
}

}  // namespace

void CVRX_Base::ClearBorderClasses() {
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = RowAt(srcPixels, srcRowBytes, y);
        uint8_t* classes = ClassRow(y);
        ClearLine(width, [&](uint32_t x) { return row[x]; },
                  [&](uint32_t x) { SetClassInRow(classes, x, kClassCleared); });
    }
    for (uint32_t x = 0; x < width; ++x) {
        ClearLine(height, [&](uint32_t y) { return GrayAt(x, y); },
                  [&](uint32_t y) { SetClassAt(x, y, kClassCleared); });
    }
}

}  // namespace vrx
