// The caller's image descriptor as the library's own page view.
//
// Only the interface reads VRXImageDesc; filters see the view, whose row
// lengths are 64-bit so that every row offset derived from them is exact.
#pragma once

#include "TqVRX.h"
#include "core/PageView.h"

namespace vrx {

inline PageView PageViewOf(const VRXImageDesc& d) {
    PageView view;
    view.src = PageGeometry{d.srcWidth, d.srcHeight, d.srcRowBytes, d.srcBitCount};
    view.dst = PageGeometry{d.dstWidth, d.dstHeight, d.dstRowBytes, d.dstBitCount};
    return view;
}

}  // namespace vrx
