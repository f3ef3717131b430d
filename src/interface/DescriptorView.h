// The caller's image descriptor as the library's page view.
#pragma once

#include "TqVRX.h"
#include "core/PageView.h"

namespace vrx {

inline PageView PageViewOf(const VRXImageDesc& d) {
    PageView page;
    page.src = PageGeometry{d.srcWidth, d.srcHeight, d.srcRowBytes, d.srcBitCount};
    page.dst = PageGeometry{d.dstWidth, d.dstHeight, d.dstRowBytes, d.dstBitCount};
    return page;
}

}  // namespace vrx
