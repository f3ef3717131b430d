// A filter object wired to a page of its own, for driving the region
// stages one by one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filters/hdbin/CVRX_HDbin2.h"

namespace vrxtest {

// A filter object over a page of one gray level and an all-flat flag image.
struct Bench {
    vrx::CVRX_HDbin2 bin;
    std::vector<uint8_t> src, dst;
    Bench(uint32_t w, uint32_t h, uint8_t gray = 128) : src(static_cast<size_t>(w) * h, gray), dst((w + 7) / 8 * h, 0) {
        bin.width = w;
        bin.height = h;
        bin.srcRowBytes = w;
        bin.dstRowBytes = (w + 7) / 8;
        bin.srcPixels = src.data();
        bin.dstPixels = dst.data();
        EXPECT_TRUE(bin.flagImage.Allocate(static_cast<size_t>(w) * h));
        bin.resolution = 600;
    }
    bool Light(uint32_t x, uint32_t y) const { return (dst[y * bin.dstRowBytes + x / 8] >> (7 - x % 8)) & 1; }
};

}  // namespace vrxtest
