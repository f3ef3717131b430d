// Test images for the labeling: pictures drawn as strings, '#' for class 1
// and '.' for class 0, turned into 1-bit rows or flag bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/labeling/CLabelingBW.h"
#include "toolkit/labeling/CLabelingFlag.h"

namespace vrx::test {

// A plain rectangle (an area to label).
inline TImgRect<unsigned int> Rect(uint32_t top, uint32_t bottom, uint32_t left, uint32_t right) {
    TImgRect<unsigned int> r;
    r.top = top;
    r.bottom = bottom;
    r.left = left;
    r.right = right;
    return r;
}

// A 1-bit page: class 1 = bit 0.  Bits after the last pixel of a row are set
// to `padding`, and `extraBytes` bytes of that value follow each row.
struct BitPage {
    uint32_t width = 0, height = 0, stride = 0;
    std::vector<uint8_t> bytes;
    BitPage(const std::vector<std::string>& picture, bool padding = false, uint32_t extraBytes = 0)
        : width(static_cast<uint32_t>(picture[0].size())), height(static_cast<uint32_t>(picture.size())) {
        stride = (width + 7) / 8 + extraBytes;
        bytes.assign(stride * height, padding ? 0xFF : 0x00);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) Set(x, y, picture[y][x] == '#');
    }
    void Set(uint32_t x, uint32_t y, bool dark) {
        uint8_t& byte = bytes[y * stride + x / 8];
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        byte = dark ? static_cast<uint8_t>(byte & ~bit) : static_cast<uint8_t>(byte | bit);
    }
    CLabelingBW Labeling() const { return CLabelingBW(width, height, stride, bytes.data()); }
};

// A flag page as the HD binarization labels it (mask 2, expected 0): '#'
// becomes flag 0 or 1 and '.' flag 2 or 3, alternating with the column.
struct FlagPage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;
    explicit FlagPage(const std::vector<std::string>& picture)
        : width(static_cast<uint32_t>(picture[0].size())), height(static_cast<uint32_t>(picture.size())) {
        bytes.resize(width * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                bytes[y * width + x] = static_cast<uint8_t>((picture[y][x] == '#' ? 0 : 2) | (x & 1));
    }
    CLabelingFlag Labeling() const { return CLabelingFlag(width, height, width, 2, 0, bytes.data()); }
};

}  // namespace vrx::test
