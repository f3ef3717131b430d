// A plain 8-connected labeling of a two-class image for the HD binarization
// reference.  Pixels are classified by a caller's function; components are
// found row by row and merged the moment a run touches two of them, in the
// same event order as the library's run-based pass, so that frames come out
// in the same list order (new frames appended, a frame freed by a merge
// reused first, most recently freed first).  Runs are found pixel by pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vrxtest {

struct RefRun {
    uint32_t left;
    uint32_t right;  // inclusive
    uint32_t row;
};

struct RefFrame {
    uint32_t top = 0;
    uint32_t bottom = 0;
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t value = 0;
    uint32_t count = 0;
    bool retired = false;
    std::vector<RefRun> runs;
};

// classOf(x, y) -> 0 or 1.  Returns the live frames in list order, or, with
// sorted, stably sorted by (top, left).
std::vector<RefFrame> RefLabel(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& classOf,
                               bool sorted);

}  // namespace vrxtest
