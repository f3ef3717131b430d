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
// a pixel waits only for the arithmetic of its left neighbour, and two rows
// can be diffused side by side, the lower one trailing, so that the wait of
// one overlaps the work of the other.  Both the error and the decision of a
// value are looked up, and the decision is stored as it is: combining it
// with the pixel's fixed decision is left to a vectorised loop after the
// rows, so that the serial loop does as little as it can.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/PixelLimits.h"
#include "filters/aas/DecisionMap.h"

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

// The decision of every value v: white from kWhiteFrom.
struct DecisionTable {
    uint8_t of[kHighestValue - kLowestValue + 1] = {};
    constexpr DecisionTable() {
        for (int32_t v = kLowestValue; v <= kHighestValue; ++v)
            of[v - kLowestValue] = v >= kWhiteFrom ? uint8_t{kDecideWhite} : uint8_t{kDecideBlack};
    }
};
inline constexpr DecisionTable kDecisions{};
}  // namespace diffusion_detail

class DiffusionRows {
public:
    static constexpr uint32_t kPad = 3;      // entries beyond the row's pixels
    static constexpr uint32_t kLeadPad = 2;  // of them before the first pixel
    static constexpr int32_t kWhiteFrom = diffusion_detail::kWhiteFrom;
    static constexpr int32_t kWeightSum = 8;
    static constexpr int32_t kLowestValue = diffusion_detail::kLowestValue;
    static constexpr uint32_t kLag = 2;  // pixels by which a row diffused beside the one above trails it
    static constexpr uint32_t kKeptRows = 3;
    static constexpr uint32_t kMostRows = 4;  // rows diffused together at most

    static constexpr size_t RowLength(uint32_t width) { return static_cast<size_t>(width) + kPad; }

    // `errors` holds three zeroed rows of RowLength(width) entries.
    DiffusionRows(int8_t* errors, uint32_t width)
        : twoUp_(errors), up_(errors + RowLength(width)), current_(errors + 2 * RowLength(width)), width_(width) {}

    // Decides pixel x of the current row from its tone level and stores its error.
    uint8_t Step(uint32_t x, uint8_t toneLevel) {
        Walk walk{twoUp_, up_, current_, leftOne_, leftTwo_};
        const uint8_t decision = walk.Step(x, toneLevel);
        leftOne_ = walk.leftOne;
        leftTwo_ = walk.leftTwo;
        return decision;
    }

    // The current row and the rows below are diffused by DiffuseRows:
    // `diffused[r]` receives each pixel's diffusion decision (every pixel is
    // diffused, since its error reaches its neighbours); `tone` maps the
    // `gray[r]` levels.
    template <uint32_t Rows>
    void DiffuseRows(const uint8_t* const* gray, const uint8_t* tone, uint8_t* const* diffused) {
        static_assert(Rows >= 1 && Rows <= kMostRows, "rows diffused together");
        int8_t* const kept[kKeptRows] = {twoUp_, up_, current_};
        Walk rows[Rows];
        for (uint32_t r = 0; r < Rows; ++r)
            rows[r] = Walk{kept[r % kKeptRows], kept[(r + 1) % kKeptRows], kept[(r + 2) % kKeptRows]};
        const size_t trail = kLag * (Rows - 1);  // pixels by which the last row trails the first
        const size_t steps = width_ + trail;
        // While some rows are not yet under way, or already done, each row
        // checks that its pixel lies on the page.
        const auto partly = [&](size_t step) {
            for (uint32_t r = 0; r < Rows; ++r) {
                const size_t lag = kLag * r;
                if (step >= lag && step - lag < width_) rows[r].Finish(step - lag, gray[r], tone, diffused[r]);
            }
        };
        const size_t fullFrom = trail;  // steps = width + trail, so this is never past the end
        const size_t fullTo = std::max(fullFrom, width_);  // steps at which every row has a pixel
        size_t step = 0;
        for (; step < fullFrom; ++step) partly(step);
        for (; step < fullTo; ++step)
            for (uint32_t r = 0; r < Rows; ++r) rows[r].Finish(step - kLag * r, gray[r], tone, diffused[r]);
        for (; step < steps; ++step) partly(step);
        for (uint32_t r = 0; r < Rows; ++r) NextRow();
    }

    // The errors of the row two above the current one and of the row above,
    // for diffusion done elsewhere; it leaves its last two rows in them.
    int8_t* TwoUp() { return twoUp_; }
    int8_t* Up() { return up_; }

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
    // The diffusion along one row, with the errors of its two left
    // neighbours carried in registers.
    struct Walk {
        const int8_t* twoUp;
        const int8_t* up;
        int8_t* out;
        ptrdiff_t leftOne = 0;  // error of pixel x - 1
        ptrdiff_t leftTwo = 0;  // of pixel x - 2

        uint8_t Step(size_t x, uint8_t toneLevel) {
            const ptrdiff_t above = 2 * up[x + kLeadPad] + up[x + 1] + up[x + kLeadPad + 1] + twoUp[x + kLeadPad];
            // The left neighbour's error is added last: it is the one that
            // was just computed.  The sums are kept in the address width, so
            // that the quotient indexes the error table without a
            // conversion, and the tone level is folded into the table's
            // address beforehand.
            const ptrdiff_t gathered = (leftTwo + above) + 2 * leftOne;
            const ptrdiff_t quotient = gathered / kWeightSum;
            // |gathered| <= 8 * 127, so v = quotient + tone lies in -127 ..
            // 382 and is its own signed 16-bit value.  The error and the
            // decision are looked up rather than picked by a test: whether
            // a pixel is white follows the page's texture, so a branch on it
            // would be mispredicted at every other pixel of a picture.
            const ptrdiff_t atTone = static_cast<ptrdiff_t>(toneLevel) - kLowestValue;
            const ptrdiff_t error = (diffusion_detail::kErrors.of + atTone)[quotient];
            out[x + kLeadPad] = static_cast<int8_t>(error);
            leftTwo = leftOne;
            leftOne = error;
            return (diffusion_detail::kDecisions.of + atTone)[quotient];
        }

        // Diffuses pixel x and stores its decision.
        void Finish(size_t x, const uint8_t* gray, const uint8_t* tone, uint8_t* diffused) {
            diffused[x] = Step(x, tone[gray[x]]);
        }
    };

    int8_t* twoUp_;
    int8_t* up_;
    int8_t* current_;
    ptrdiff_t leftOne_ = 0;  // error of pixel x - 1 of the current row, for Step
    ptrdiff_t leftTwo_ = 0;  // of pixel x - 2
    size_t width_;
};

}  // namespace vrx
