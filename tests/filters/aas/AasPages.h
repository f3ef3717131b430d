// Test pages of the AAS filter: an 8-bit source and a 1-bit destination of
// the same size, and their descriptor.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TqVRX.h"

namespace vrxtest {

constexpr uint8_t kUntouched = 0xA5;

// An 8-bit source and a 1-bit destination of the same size, each row with
// `padding` bytes of its own after the pixels.
struct AasPages {
    uint32_t width;
    uint32_t height;
    size_t srcRowBytes;
    size_t dstRowBytes;
    std::vector<uint8_t> src;
    std::vector<uint8_t> dst;

    AasPages(uint32_t w, uint32_t h, uint8_t gray = 200, uint32_t padding = 0)
        : width(w), height(h), srcRowBytes(w + padding), dstRowBytes((w + 7) / 8 + padding),
          src(srcRowBytes * h, gray), dst(dstRowBytes * h, kUntouched) {}

    uint8_t& Gray(uint32_t x, uint32_t y) { return src[y * srcRowBytes + x]; }
    bool White(uint32_t x, uint32_t y) const { return (dst[y * dstRowBytes + x / 8] >> (7 - x % 8)) & 1u; }
    bool Untouched() const { return std::all_of(dst.begin(), dst.end(), [](uint8_t b) { return b == kUntouched; }); }
    void ResetDestination() { std::fill(dst.begin(), dst.end(), kUntouched); }
};

inline VRXImageDesc DescOf(const AasPages& p) {
    VRXImageDesc d{};
    d.srcWidth = d.dstWidth = p.width;
    d.srcHeight = d.dstHeight = p.height;
    d.srcRowBytes = static_cast<uint32_t>(p.srcRowBytes);
    d.dstRowBytes = static_cast<uint32_t>(p.dstRowBytes);
    d.srcBitCount = 8;
    d.dstBitCount = 1;
    return d;
}

}  // namespace vrxtest
