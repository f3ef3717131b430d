// Labeling of a flag image (one byte per pixel) under a mask and value test.
//
// Class 1 is a pixel whose byte b satisfies (b AND mask) = expected; every
// other pixel is class 0.
#pragma once

#include <cstdint>

#include "toolkit/labeling/CLabeling.h"

namespace vrx {

class CLabelingFlag : public CLabeling {
public:
    // Stores the arguments; nothing is allocated.
    CLabelingFlag(uint32_t imageWidth, uint32_t imageHeight, size_t rowStride,
                  uint8_t testMask, uint8_t expectedValue, const uint8_t* firstRow);
    ~CLabelingFlag() override;

    uint32_t ScanRow(const uint8_t* row, int32_t left, int32_t right,
                     CRunList* runs) const override;
    // Whether (*p AND mask) = value; uses its arguments, not the fields.
    virtual bool IsFlagged(const uint8_t* p, uint8_t mask, uint8_t value) const;

protected:
    uint8_t mask;
    uint8_t expected;
};

}  // namespace vrx
