// Page files for the quality evaluation, read through the vrx tool's readers
// (PNG, TIFF, JPEG, PNM; the first page of a file) into packed 8-bit gray
// pages (colour through the usual luma weights 0.299, 0.587, 0.114,
// rounded), and gray pages written back as PNG for a person to look at.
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
    uint32_t dpi = 0;  // from the file's resolution tag; 0 when it has none
};

// False with `error` set when the file cannot be read.
bool ReadGrayPage(const std::string& path, GrayPage& page, std::string& error);

bool WriteGrayPng(const std::string& path, const GrayPage& page);

}  // namespace vrxquality
