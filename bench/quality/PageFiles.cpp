/*
 * Copies pixels row by row between the vrx tool's pages, whose rows are rowBytes apart, and packed
 * GrayPages, turning exceptions from the file reader and writer into a false return.
 */
#include "PageFiles.h"

#include <algorithm>
#include <cmath>

#include "ImageFile.h"
#include "PageConvert.h"

namespace vrxquality {

bool ReadGrayPage(const std::string& path, GrayPage& page, std::string& error) {
    vrxtool::Document document;
    try {
        document = vrxtool::ReadImageFile(path);
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    if (document.pages.empty()) {
        error = path + ": no page";
        return false;
    }
    vrxtool::Page gray = document.pages.front();
    // The row copy below takes one byte per pixel, so 24-bit and 1-bit pages are converted first.
    if (gray.bitCount == 24) gray = vrxtool::ToGray(gray);
    if (gray.bitCount == 1) gray = vrxtool::BitsToGray(gray);
    page.width = gray.width;
    page.height = gray.height;
    // Rounded to the nearest whole dpi, so a tag of 299.72 becomes 300; a file without a tag gives
    // 0, which callers replace with a default.
    page.dpi = gray.dpi ? static_cast<uint32_t>(std::lround(*gray.dpi)) : 0;
    page.pixels.resize(size_t(gray.width) * gray.height);
    for (uint32_t y = 0; y < gray.height; ++y)
        std::copy_n(&gray.pixels[size_t(y) * gray.rowBytes], gray.width, &page.pixels[size_t(y) * gray.width]);
    return true;
}

bool WriteGrayPng(const std::string& path, const GrayPage& page) {
    vrxtool::Page out = vrxtool::Page::Blank(page.width, page.height, 8);
    for (uint32_t y = 0; y < page.height; ++y)
        std::copy_n(&page.pixels[size_t(y) * page.width], page.width, &out.pixels[size_t(y) * out.rowBytes]);
    try {
        vrxtool::WriteImageFile(path, {out});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace vrxquality
