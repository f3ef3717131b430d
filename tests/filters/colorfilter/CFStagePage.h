// A small colour page with every plane of the colour filter's stages, for
// driving single stages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "filters/colorfilter/CFPage.h"

namespace cftest {

// Owns the planes as vectors and hands the stages a CFPage that points into them. A test sets
// source pixels or marks, calls a stage on `page` and reads the planes back. The pointers stay
// good only while the vectors keep their buffers, so don't resize a plane, and don't copy the
// struct: the copy's `page` would still point into the original.
struct StagePage {
    uint32_t width, height;
    size_t rowBytes;
    // Declaration order matters: the later planes take their size from presetMap, and source needs
    // rowBytes.
    std::vector<uint8_t> source, presetMap, rangeMap, luma, copy, gray;
    vrx::CFPage page;

    StagePage(uint32_t w, uint32_t h, uint8_t fill = 128, uint32_t padding = 0, uint32_t byteOrder = 0)
        : width(w), height(h), rowBytes(static_cast<size_t>(w) * 3 + padding),
          source(rowBytes * h, fill), presetMap(static_cast<size_t>(w) * h), rangeMap(presetMap.size()),
          luma(presetMap.size()), copy(static_cast<size_t>(w) * 3 * h), gray(presetMap.size()) {
        page.width = w;
        page.height = h;
        page.source = source.data();
        page.srcRowBytes = rowBytes;
        page.order = vrx::ChannelOrder::FromByteOrder(byteOrder);
        page.presetMap = presetMap.data();
        page.rangeMap = rangeMap.data();
        page.luma = luma.data();
        page.colorCopy = copy.data();
        page.grayOut = gray.data();
        page.bandRows = h;  // the whole page is one band
    }
    // Writes the source only; stages that work on the colour copy need CopySource afterwards.
    void Set(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = source.data() + y * rowBytes + 3 * x;
        p[page.order.red] = r;
        p[vrx::kGreenByte] = g;
        p[page.order.blue] = b;
    }
    // Drops the row padding: at width 5 and padding 2, row 1 moves from byte 17 to byte 15.
    void CopySource() {
        for (uint32_t y = 0; y < height; ++y)
            std::copy_n(source.data() + y * rowBytes, 3 * width, copy.data() + static_cast<size_t>(y) * 3 * width);
    }
    uint8_t* CopyPixel(uint32_t x, uint32_t y) { return copy.data() + (static_cast<size_t>(y) * width + x) * 3; }
    size_t At(uint32_t x, uint32_t y) const { return static_cast<size_t>(y) * width + x; }
};

}  // namespace cftest
