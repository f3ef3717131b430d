// Small gray pages for the page analysis base's tests, and a base object
// set up on one of them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filters/base/CVRX_Base.h"

namespace vrxtest {

struct GrayPage {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t> bytes;

    GrayPage(uint32_t w, uint32_t h, uint8_t fill, size_t padding = 0)
        : width(w), height(h), rowBytes(w + padding), bytes(rowBytes * h, fill) {}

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

// The base keeps the page's address: a temporary page would leave it dangling.
void PutPage(vrx::CVRX_Base& base, const GrayPage&& page, uint32_t resolution = 300) = delete;

// The class map as one code per pixel, row after row.
inline std::vector<uint8_t> Codes(const vrx::CVRX_Base& base) {
    std::vector<uint8_t> codes;
    for (uint32_t y = 0; y < base.height; ++y)
        for (uint32_t x = 0; x < base.width; ++x) codes.push_back(base.ClassAt(x, y));
    return codes;
}

// A hand-drawn page of gray levels and class codes, one character per pixel:
//   '.' flat paper (code 5, gray 200)      ':' flat mid-tone (code 5, gray 128)
//   '#' dark detail (code 7, gray 40)      '+' light detail (code 6, gray 230)
//   'o' light medium detail (code 8, gray 210)
//   'k' saturated black (code 5, gray 0)   'w' saturated white (code 5, gray 255)
//   'g' frame-gray (code 5, gray 100)      'd' dark, not detailed (code 4, gray 50)
struct Drawing {
    GrayPage page;
    std::vector<uint8_t> codes;
};

inline Drawing Draw(const std::vector<std::string>& rows) {
    struct Ink {
        char c;
        uint8_t gray;
        uint8_t code;
    };
    static const Ink kInks[] = {{'.', 200, 5}, {':', 128, 5}, {'#', 40, 7},  {'+', 230, 6}, {'o', 210, 8},
                                {'k', 0, 5},   {'w', 255, 5}, {'g', 100, 5}, {'d', 50, 4}};
    Drawing d{GrayPage(static_cast<uint32_t>(rows.front().size()), static_cast<uint32_t>(rows.size()), 0), {}};
    for (uint32_t y = 0; y < d.page.height; ++y)
        for (uint32_t x = 0; x < d.page.width; ++x)
            for (const Ink& ink : kInks)
                if (rows[y][x] == ink.c) {
                    d.page.at(x, y) = ink.gray;
                    d.codes.push_back(ink.code);
                }
    return d;
}

inline Drawing Draw(std::initializer_list<const char*> rows) {
    return Draw(std::vector<std::string>(rows.begin(), rows.end()));
}

// Puts the drawing's page and class map into `base`, with the whole page as
// the working rectangle.
inline void PutDrawing(vrx::CVRX_Base& base, const Drawing& d, uint32_t resolution = 300) {
    PutPage(base, d.page, resolution);
    base.classMapRowBytes = vrx::ClassMapRowBytes(d.page.width);
    ASSERT_TRUE(base.classMap.Allocate(size_t{base.classMapRowBytes} * d.page.height));
    for (uint32_t y = 0; y < d.page.height; ++y)
        for (uint32_t x = 0; x < d.page.width; ++x) base.SetClassAt(x, y, d.codes[y * d.page.width + x]);
    base.scanRect = vrx::ScanRect{0, 0, d.page.width - 1, d.page.height - 1};
}

void PutDrawing(vrx::CVRX_Base& base, const Drawing&& d, uint32_t resolution = 300) = delete;

}  // namespace vrxtest
