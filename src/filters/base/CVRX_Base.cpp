// Construction, page set-up and release of the page analysis base.
//
// Every buffer is a member that releases itself, so the destructor has
// nothing of its own to do and no return path of an operation leaks.
#include "filters/base/CVRX_Base.h"

namespace vrx {

CVRX_Base::~CVRX_Base() = default;

void CVRX_Base::SetPage(const PageView& page, const uint8_t* src, uint8_t* dst) {
    width = page.src.width;
    height = page.src.height;
    srcRowBytes = page.src.rowBytes;
    dstRowBytes = page.dst.rowBytes;
    srcBitCount = page.src.bitCount;
    dstBitCount = page.dst.bitCount;
    srcPixels = src;
    dstPixels = dst;
}

void CVRX_Base::ReleasePageBuffers() {
    classMap.Reset();
    sumTable.Reset();
    squareTable.Reset();
    dev3.Reset();
    dev5.Reset();
    dev7.Reset();
    sum3.Reset();
    sum5.Reset();
    sum7.Reset();
    activeDev = nullptr;
    regions.Release();
    keptRegions.Reset();
    keptCount = 0;
    nextGroupLabel = 0;
}

}  // namespace vrx
