// Page files for the quality evaluation: PNG and JPEG scans read into 8-bit
// gray (colour through the usual luma weights 0.299, 0.587, 0.114, rounded),
// and gray pages written back as PNG for a person to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrxquality {

// Rows packed without gaps: pixel (x, y) at y * width + x.
struct GrayPage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    uint32_t dpi = 0;  // from the file's resolution tag; 0 when it has none in dots per inch
};

struct ColourPage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // three bytes per pixel, red first
    uint32_t dpi = 0;
};

// Reads a PNG (any bit depth, gray, palette or colour; alpha is dropped) or,
// by the file name's ending, a JPEG.  False with `error` set on failure.
bool ReadColourPage(const std::string& path, ColourPage& page, std::string& error);
bool ReadGrayPage(const std::string& path, GrayPage& page, std::string& error);

GrayPage ToGray(const ColourPage& page);

bool WriteGrayPng(const std::string& path, const GrayPage& page);
bool WriteColourPng(const std::string& path, const ColourPage& page);

}  // namespace vrxquality
