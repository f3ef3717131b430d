// Rolling summed-area table of squared gray values.
//
// The same table as CIntegralImage with v(p) = p * p; its rebuild margin is
// one row of 255 * 255.
#pragma once

#include <cstdint>

#include "toolkit/stats/CIntegralImage.h"

namespace vrx {

class CIntegralSqImage : public CIntegralImage {
public:
    using CIntegralImage::CIntegralImage;
    ~CIntegralSqImage() override;

    void Build(const uint8_t* const* sourceRows) override;
    void Slide(const uint8_t* const* sourceRows) override;
};

}  // namespace vrx
