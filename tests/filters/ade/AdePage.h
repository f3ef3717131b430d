// Small test pages: pixel bytes with a row length of their own, and the
// descriptor of a source/destination pair.
#pragma once

#include <cstdint>
#include <vector>

#include "TqVRX.h"

namespace vrxtest {

// Each pixel takes whole bytes, so bits is 8 or 24. Members are initialised in the order they are
// declared, and bytes is sized from rowBytes, which must therefore stay above it. Three 24-bit
// pixels with 2 bytes of padding give rows of 11.
struct TestPage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 8;
    uint32_t rowBytes = 0;
    std::vector<uint8_t> bytes;

    TestPage(uint32_t w, uint32_t h, uint16_t bitCount, uint8_t fill = 0, uint32_t padding = 0)
        : width(w), height(h), bits(bitCount), rowBytes(w * bitCount / 8 + padding),
          bytes(static_cast<size_t>(rowBytes) * h, fill) {}

    uint8_t* Pixel(uint32_t x, uint32_t y) { return bytes.data() + static_cast<size_t>(y) * rowBytes + x * bits / 8; }
    uint8_t& Gray(uint32_t x, uint32_t y) { return *Pixel(x, y); }
    // Bytes go in as stored, whichever colour comes first. On an 8-bit page this would overwrite
    // the next two pixels.
    void SetColour(uint32_t x, uint32_t y, uint8_t b0, uint8_t b1, uint8_t b2) {
        uint8_t* p = Pixel(x, y);
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
    }
};

inline VRXImageDesc DescOf(const TestPage& src, const TestPage& dst) {
    VRXImageDesc d{};
    d.srcWidth = src.width;
    d.srcHeight = src.height;
    d.srcRowBytes = src.rowBytes;
    d.srcBitCount = src.bits;
    d.dstWidth = dst.width;
    d.dstHeight = dst.height;
    d.dstRowBytes = dst.rowBytes;
    d.dstBitCount = dst.bits;
    return d;
}

}  // namespace vrxtest
