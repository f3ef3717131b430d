// Small gray pages for the page analysis base's tests, and a base object
// set up on one of them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "filters/base/CVRX_Base.h"

namespace vrxtest {

struct GrayPage {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t> bytes;

    GrayPage(uint32_t w, uint32_t h, uint8_t fill, size_t padding = 0)
        : width(w), height(h), rowBytes(w + padding), bytes(rowBytes * h, fill) {}

    // A page drawn as text: one character per pixel, mapped through `legend`
    // (pairs of character and gray level).
    static GrayPage Drawn(std::initializer_list<const char*> rows,
                          std::initializer_list<std::pair<char, uint8_t>> legend) {
        GrayPage page(static_cast<uint32_t>(std::string(*rows.begin()).size()),
                      static_cast<uint32_t>(rows.size()), 0);
        uint32_t y = 0;
        for (const char* row : rows) {
            for (uint32_t x = 0; x < page.width; ++x)
                for (const auto& [c, gray] : legend)
                    if (row[x] == c) page.at(x, y) = gray;
            ++y;
        }
        return page;
    }

    uint8_t& at(uint32_t x, uint32_t y) { return bytes[y * rowBytes + x]; }
    uint8_t at(uint32_t x, uint32_t y) const { return bytes[y * rowBytes + x]; }
};

// Classification parameters with every window test reachable.
inline vrx::BaseParamBlock ClassParams(int16_t window) {
    vrx::BaseParamBlock p;
    p.varianceWindow = window;
    p.detailVariance = 300;
    p.highVariance = 150;
    p.lowVariance = 20;
    p.lineContrast = 90;
    p.lineCurveMin = -30;
    p.lineCurveMax = 30;
    return p;
}

inline void PutPage(vrx::CVRX_Base& base, const GrayPage& page, uint32_t resolution = 300) {
    vrx::PageView view;
    view.src = {page.width, page.height, page.rowBytes, vrx::kBitsGray};
    view.dst = {page.width, page.height, (page.width + 7) / 8, vrx::kBitsBinary};
    base.SetPage(view, page.bytes.data(), nullptr);
    base.resolution = resolution;
}

// The class map as one code per pixel, row after row.
inline std::vector<uint8_t> Codes(const vrx::CVRX_Base& base) {
    std::vector<uint8_t> codes;
    for (uint32_t y = 0; y < base.height; ++y)
        for (uint32_t x = 0; x < base.width; ++x) codes.push_back(base.ClassAt(x, y));
    return codes;
}

}  // namespace vrxtest
