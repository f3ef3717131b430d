// A decoded page as vrx hands it to the filters and the writers: 1-bit
// pages in the library's layout (bit 1 white, leftmost pixel in the most
// significant bit), 8-bit gray, or 24-bit colour with red first; rows are
// `rowBytes` apart.  The resolution is what the file said, if anything.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrxtool {

struct Page {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitCount = 0;  // 1, 8 or 24
    uint32_t rowBytes = 0;
    std::vector<uint8_t> pixels;
    std::optional<double> dpi;

    static uint32_t RowBytesFor(uint32_t width, uint16_t bitCount) {
        return static_cast<uint32_t>((static_cast<uint64_t>(width) * bitCount + 7) / 8);
    }
    // A page of the given geometry, rows packed without padding.
    static Page Blank(uint32_t width, uint32_t height, uint16_t bitCount, uint8_t fill = 0) {
        Page p;
        p.width = width;
        p.height = height;
        p.bitCount = bitCount;
        p.rowBytes = RowBytesFor(width, bitCount);
        p.pixels.assign(static_cast<size_t>(p.rowBytes) * height, fill);
        return p;
    }
    uint8_t* Row(uint32_t y) { return pixels.data() + static_cast<size_t>(y) * rowBytes; }
    const uint8_t* Row(uint32_t y) const { return pixels.data() + static_cast<size_t>(y) * rowBytes; }
};

// What reading a file gave: its pages, what it was, and notes about any
// conversion made on the way (palette expanded, alpha dropped, ...).
struct Document {
    std::string format;                  // "PNG", "TIFF", "JPEG", "PNM"
    std::vector<std::string> pageKinds;  // per page, as stored: "8-bit gray", "palette", ...
    std::vector<Page> pages;
    std::vector<std::string> notes;
};

// A failure to read or write a file, with the reason in words.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vrxtool
