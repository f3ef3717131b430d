// Six-neighbour error diffusion in signed 8-bit errors.
//
// Each pixel gathers the errors of six neighbours already processed, with
// weights summing to 8: two to the left on its own row (weights 1 and 2),
// three on the row above (1, 2, 1) and one two rows up (1).  v = sum / 8
// (truncated toward zero) plus the tone level; v ≥ 128 is white.  The error
// is v limited to 0 .. 255 minus the output level, so it always lies in
// −127 .. 127.  Three rows of width + 3 errors are kept; pixel x's error is
// at entry x + 2, and entries 0, 1 and width + 2 stay 0 so that neighbours
// past the edges, and rows above the page, contribute nothing.  The two
// errors to the left on the current row are also carried in registers, so
// a pixel waits only for the arithmetic of its left neighbour.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/PixelLimits.h"
#include "filters/aas/DecisionMap.h"

namespace vrx {

class DiffusionRows {
public:
    static constexpr uint32_t kPad = 3;      // entries beyond the row's pixels
    static constexpr uint32_t kLeadPad = 2;  // of them before the first pixel
    static constexpr int32_t kWhiteFrom = 128;
    static constexpr int32_t kWeightSum = 8;

    static constexpr size_t RowLength(uint32_t width) { return static_cast<size_t>(width) + kPad; }

    // `errors` holds three zeroed rows of RowLength(width) entries.
    DiffusionRows(int8_t* errors, uint32_t width)
        : twoUp_(errors), up_(errors + RowLength(width)), current_(errors + 2 * RowLength(width)) {}

    // Decides pixel x of the current row from its tone level and stores its error.
    uint8_t Step(uint32_t x, uint8_t toneLevel) {
        const int32_t above = 2 * up_[x + 2] + up_[x + 1] + up_[x + 3] + twoUp_[x + 2];
        const int32_t gathered = leftTwo_ + 2 * leftOne_ + above;
        const int16_t v = static_cast<int16_t>(gathered / kWeightSum + toneLevel);
        const bool white = v >= kWhiteFrom;
        const int32_t error = white ? std::min<int32_t>(v, kWhite) - kWhite : std::max<int32_t>(v, kBlack);
        current_[x + kLeadPad] = static_cast<int8_t>(error);
        leftTwo_ = leftOne_;
        leftOne_ = error;
        return white ? kDecideWhite : kDecideBlack;
    }

    // The current row becomes the row above.  The new current row's pixel
    // entries are each written before they are read, and its edge entries
    // are 0 in every row, so the oldest row can be reused as it is.
    void NextRow() {
        std::swap(twoUp_, up_);
        std::swap(up_, current_);
        leftOne_ = 0;
        leftTwo_ = 0;
    }

private:
    int8_t* twoUp_;
    int8_t* up_;
    int8_t* current_;
    int32_t leftOne_ = 0;  // error of pixel x - 1 of the current row
    int32_t leftTwo_ = 0;  // of pixel x - 2
};

}  // namespace vrx
