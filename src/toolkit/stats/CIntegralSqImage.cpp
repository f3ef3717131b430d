// Rolling summed-area table of squared values (see CIntegralSqImage.h).
#include "toolkit/stats/CIntegralSqImage.h"

namespace vrx {

CIntegralSqImage::~CIntegralSqImage() = default;

void CIntegralSqImage::Build(const uint8_t* const* sourceRows) { BuildWith<true>(sourceRows); }

void CIntegralSqImage::Slide(const uint8_t* const* sourceRows) { SlideWith<true>(sourceRows); }

}  // namespace vrx
