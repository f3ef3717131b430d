// Labeling of a 1-bit image (most significant bit = leftmost pixel).
//
// Class 1 is a pixel whose bit is 0 (dark), class 0 one whose bit is 1.
// The row scan works a byte at a time: byte XOR (byte >> 1, with the last bit
// of the previous byte shifted in) has a bit set at every change of class,
// and the set bits are written out without branches.
#pragma once

#include <cstdint>

#include "toolkit/labeling/CLabeling.h"

namespace vrx {

class CLabelingBW : public CLabeling {
public:
    using CLabeling::CLabeling;
    ~CLabelingBW() override;

    uint32_t ScanRow(const uint8_t* row, int32_t left, int32_t right,
                     CRunList* runs) const override;
};

}  // namespace vrx
