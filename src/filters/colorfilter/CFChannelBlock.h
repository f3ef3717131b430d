// A short run of 24-bit pixels spread into one array of doubles a channel.
//
// The colour model's expressions are then written once over plain arrays,
// which the compiler turns into vector instructions at every processor
// level.  Vector lanes round each multiplication and addition exactly as the
// scalar instructions do (no fused multiply-add: contraction is off and the
// AVX2 builds do not enable FMA), so a block gives the bits of the per-pixel
// expressions evaluated in the same order.
#pragma once

#include <cstdint>

#include "core/PixelLimits.h"
#include "filters/colorfilter/CFColourModel.h"
#include "toolkit/RowLoops.h"

namespace vrx {

// Pixels per block: three arrays of doubles that stay in the first-level cache.
constexpr uint32_t kChannelBlock = 128;

struct ChannelBlock {
    double channel[kColourChannels][kChannelBlock];

    const double* Red(ChannelOrder order) const { return channel[order.red]; }
    const double* Green() const { return channel[kGreenByte]; }
    const double* Blue(ChannelOrder order) const { return channel[order.blue]; }
};

// Spreads `count` (at most kChannelBlock) pixels starting at `pixels`.
VRX_PIXEL_LOOP void SpreadChannels(const uint8_t* pixels, uint32_t count, ChannelBlock& block) {
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t c = 0; c < kColourChannels; ++c)
            block.channel[c][i] = static_cast<double>(pixels[kColourChannels * i + c]);
}

// Calls run(first pixel, pixel count, index of the first pixel) for the
// blocks of a row of `width` pixels.
template <typename Run>
void EachChannelBlock(const uint8_t* row, uint32_t width, Run&& run) {
    for (uint32_t x = 0; x < width; x += kChannelBlock) {
        const uint32_t count = width - x < kChannelBlock ? width - x : kChannelBlock;
        run(row + static_cast<size_t>(x) * kColourChannels, count, x);
    }
}

}  // namespace vrx
