// The variance limits and the line test of the pixel classification.
//
// A window of N pixels gives N * sum of squares - sum^2, which is N^2 times
// its variance; comparing it with the parameter times N^2 needs no
// division.  The limits are unsigned 32-bit, modulo 2^32 as the parameters
// give them.
#pragma once

#include <cstdint>

namespace vrx {

constexpr uint32_t kArea3 = 9;
constexpr uint32_t kArea5 = 25;
constexpr uint32_t kArea7 = 49;

struct ClassLimits {
    uint32_t area = 0;  // N of the selected window
    // All ones for the selected window, else zero: N * p picked without a
    // multiply by a variable.
    uint32_t select3 = 0, select5 = 0, select7 = 0;
    uint32_t detail = 0;
    uint32_t high3 = 0, high5 = 0, high7 = 0;
    uint32_t low3 = 0, low5 = 0, low7 = 0;
};

// A column (or row) at least lineContrast darker than both sides over three
// pixels, that bends little along itself: a..i are the 3x3 neighbourhood
// row by row, e the pixel.
// Every sum lies within +-6 * 255, so the signed 16-bit arithmetic of the
// definition is exact, and the row loop runs sixteen pixels to a vector.
struct LineTest {
    int16_t contrast, curveMin, curveMax;

    bool operator()(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f, int16_t g, int16_t h,
                    int16_t i) const {
        const auto across = static_cast<int16_t>((a + d + g) + (c + f + i) - 2 * (b + e + h));
        const auto along = static_cast<int16_t>((a + b + c) + (g + h + i) - 2 * (d + e + f));
        const auto bendAlongColumn = static_cast<int16_t>(b - 2 * e + h);
        const auto bendAlongRow = static_cast<int16_t>(d - 2 * e + f);
        const bool column = (across >= contrast) & (bendAlongColumn >= curveMin) & (bendAlongColumn <= curveMax);
        const bool rowLine = (along >= contrast) & (bendAlongRow >= curveMin) & (bendAlongRow <= curveMax);
        return column | rowLine;
    }
};

}  // namespace vrx
