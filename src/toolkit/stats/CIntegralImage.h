// Rolling summed-area table of gray values (see CIntegralBase).
//
// Build fills every cell from the window rows; Slide rotates the row pointers
// so that the oldest row becomes the new bottom row and recomputes only that
// row from the row above it with one running sum.  The table is rebuilt
// instead when its last cell is within one row of pixel values of the 32-bit
// limit.  CIntegralSqImage reuses both with squared values.
#pragma once

#include <cstdint>

#include "toolkit/stats/CIntegralBase.h"

namespace vrx {

class CIntegralImage : public CIntegralBase {
public:
    using CIntegralBase::CIntegralBase;
    ~CIntegralImage() override;

    void Build(const uint8_t* const* sourceRows) override;
    void Slide(const uint8_t* const* sourceRows) override;

protected:
    // Builds or slides with v(p) = p (kSquares false) or p * p (true).
    template <bool kSquares>
    void BuildWith(const uint8_t* const* sourceRows);
    template <bool kSquares>
    void SlideWith(const uint8_t* const* sourceRows);
};

}  // namespace vrx
