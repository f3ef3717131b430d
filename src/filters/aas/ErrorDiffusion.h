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
// a pixel waits only for the arithmetic of its left neighbour; the errors of
// the rows above can be gathered for a whole row beforehand, in vectors.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/PixelLimits.h"
#include "filters/aas/DecisionMap.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace diffusion_detail {
constexpr int32_t kWhiteFrom = 128;
constexpr int32_t kLowestValue = -127;  // of v: the lowest gathered error at tone level 0
constexpr int32_t kHighestValue = 127 + kWhite;

// The error of every value v: min(v, 255) - 255 when white, max(v, 0) when black.
struct ErrorTable {
    int8_t of[kHighestValue - kLowestValue + 1] = {};
    constexpr ErrorTable() {
        for (int32_t v = kLowestValue; v <= kHighestValue; ++v)
            of[v - kLowestValue] = static_cast<int8_t>(v >= kWhiteFrom ? std::min<int32_t>(v, kWhite) - kWhite
                                                                       : std::max<int32_t>(v, kBlack));
    }
};
inline constexpr ErrorTable kErrors{};
}  // namespace diffusion_detail

class DiffusionRows {
public:
    static constexpr uint32_t kPad = 3;      // entries beyond the row's pixels
    static constexpr uint32_t kLeadPad = 2;  // of them before the first pixel
    static constexpr int32_t kWhiteFrom = diffusion_detail::kWhiteFrom;
    static constexpr int32_t kWeightSum = 8;
    static constexpr int32_t kLowestValue = diffusion_detail::kLowestValue;

    static constexpr size_t RowLength(uint32_t width) { return static_cast<size_t>(width) + kPad; }

    // `errors` holds three zeroed rows of RowLength(width) entries.
    DiffusionRows(int8_t* errors, uint32_t width)
        : twoUp_(errors), up_(errors + RowLength(width)), current_(errors + 2 * RowLength(width)), width_(width) {}

    // The weighted errors of the rows above, 2 e(x, y - 1) + e(x - 1, y - 1)
    // + e(x + 1, y - 1) + e(x, y - 2), for every pixel of the current row;
    // each lies within +-5 * 127.
    void GatherAbove(int16_t* above) const { RunPixelLoop<AboveErrors>(up_, twoUp_, width_, above); }

    // Decides pixel x of the current row from its tone level and stores its error.
    uint8_t Step(uint32_t x, uint8_t toneLevel) {
        return StepGathered(x, 2 * up_[x + 2] + up_[x + 1] + up_[x + 3] + twoUp_[x + 2], toneLevel);
    }

    // The same with the errors of the rows above already gathered.
    uint8_t StepGathered(uint32_t x, int32_t above, uint8_t toneLevel) {
        // The left neighbour's error is added last: it is the one that was
        // just computed.  The sums are kept in the address width, so that
        // the quotient indexes the error table without a conversion, and the
        // tone level is folded into the table's address beforehand.
        const ptrdiff_t gathered = (leftTwo_ + above) + 2 * leftOne_;
        const ptrdiff_t quotient = gathered / kWeightSum;
        // |gathered| <= 8 * 127, so v = quotient + tone lies in -127 .. 382
        // and is its own signed 16-bit value.  The error is looked up rather
        // than picked by a test: whether a pixel is white follows the page's
        // texture, so a branch on it would be mispredicted at every other
        // pixel of a picture.
        const int8_t* errorsAtTone = diffusion_detail::kErrors.of - kLowestValue + toneLevel;
        const int32_t white = quotient + toneLevel >= kWhiteFrom;
        const ptrdiff_t error = errorsAtTone[quotient];
        current_[x + kLeadPad] = static_cast<int8_t>(error);
        leftTwo_ = leftOne_;
        leftOne_ = error;
        static_assert(kDecideWhite == kDecideBlack + 1, "the decision is black plus the white test");
        return static_cast<uint8_t>(kDecideBlack + white);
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

    static VRX_PIXEL_LOOP void AboveErrors(const int8_t* __restrict up, const int8_t* __restrict twoUp, uint32_t width,
                                           int16_t* __restrict above) {
        for (size_t x = 0; x < width; ++x)
            above[x] = static_cast<int16_t>(2 * up[x + kLeadPad] + up[x + 1] + up[x + kLeadPad + 1] + twoUp[x + kLeadPad]);
    }

    int8_t* twoUp_;
    int8_t* up_;
    int8_t* current_;
    ptrdiff_t leftOne_ = 0;  // error of pixel x - 1 of the current row
    ptrdiff_t leftTwo_ = 0;  // of pixel x - 2
    uint32_t width_;
};

}  // namespace vrx
