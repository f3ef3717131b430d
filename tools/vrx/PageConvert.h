// Depth conversions between what a file holds and what a filter takes.
#pragma once

#include "Page.h"

namespace vrxtool {

// 24-bit RGB to 8-bit gray with the usual luma weights (0.299, 0.587,
// 0.114), rounded.
Page ToGray(const Page& rgb);
// 8-bit gray to 24-bit RGB, each level in all three channels.
Page ToRgb(const Page& gray);
// A 1-bit page in the library's layout (1 white) widened to 0 and 255.
Page BitsToGray(const Page& bits);

}  // namespace vrxtool
