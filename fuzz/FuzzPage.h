// Pieces shared by the fuzz targets: a little-endian byte reader over the
// input, page geometry taken from it (row lengths too short for a row and
// unsupported depths included), caller-style page buffers that end at the
// last row's pixels with sentinel padding, and files written beside the
// library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TqVRX.h"

namespace vrxfuzz {

// Reads fields front to back; past the end every field reads as zero.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
    // The next `n` bytes (fewer at the end).
    std::string Text(size_t n) {
        n = std::min(n, size_ - at_);
        std::string s(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return s;
    }
    const uint8_t* Rest() const { return data_ + at_; }
    size_t RestSize() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Configuration elements 0 (parameter set) and 1 (resolution), 16 bits each.
inline void ReadSectionAndResolution(ByteReader& in, uint32_t (&cfg)[5]) {
    cfg[0] = in.U16();
    cfg[1] = in.U16();
}

constexpr uint32_t kMaxSide = 48;
constexpr int kRowSlackBias = 4;  // row bytes range from 4 short to 11 long
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGeometryBytes = 4;

struct Geometry {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t srcBits = 8;
    uint16_t dstBits = 8;
    int srcSlack = 0;
    int dstSlack = 0;
};

// Four bytes: width, height, depth choice, row slack (two nibbles).
// `usual` lists the depth pair (source, destination) the family accepts.
inline Geometry ReadGeometry(ByteReader& in, uint16_t usualSrc, uint16_t usualDst) {
    static const uint16_t kOddDepths[] = {1, 8, 16, 24, 32, 0};
    Geometry g;
    g.width = in.U8() % kMaxSide;
    g.height = in.U8() % kMaxSide;
    const uint8_t depth = in.U8();
    g.srcBits = depth < 224 ? usualSrc : kOddDepths[depth % 6];
    g.dstBits = depth < 224 ? usualDst : kOddDepths[(depth / 6) % 6];
    const uint8_t slack = in.U8();
    g.srcSlack = static_cast<int>(slack & 0xF) - kRowSlackBias;
    g.dstSlack = static_cast<int>(slack >> 4) - kRowSlackBias;
    return g;
}

// A caller's page: the buffer ends right after the last row's pixels, so
// that a sanitizer sees any byte written or read beyond them, and the bytes
// after the other rows' pixels hold a sentinel that no call may change.
struct Page {
    std::vector<uint8_t> bytes;
    uint32_t rowBytes = 0;
    size_t pixelBytes = 0;  // of one row, as the descriptor claims them
    uint32_t rows = 0;
    uint8_t spare = 0;  // stands in for an empty buffer, which is still a valid pointer
    uint8_t* data() { return bytes.empty() ? &spare : bytes.data(); }

    // Aborts when a padding byte no longer holds the sentinel.
    void CheckPadding() const {
        if (rowBytes <= pixelBytes) return;
        for (uint32_t y = 0; y + 1 < rows; ++y)
            for (size_t b = pixelBytes; b < rowBytes; ++b)
                if (bytes[static_cast<size_t>(y) * rowBytes + b] != kGuard) {
                    std::fprintf(stderr, "padding byte %zu of row %u was changed\n", b, y);
                    std::abort();
                }
    }
};

inline Page MakePage(uint32_t width, uint32_t height, uint16_t bits, int slack, bool fill) {
    Page p;
    const int64_t pixelBytes = (static_cast<int64_t>(width) * bits + 7) / 8;
    p.rowBytes = static_cast<uint32_t>(std::max<int64_t>(0, pixelBytes + slack));
    p.pixelBytes = static_cast<size_t>(pixelBytes);
    p.rows = height;
    if (height != 0) p.bytes.assign(static_cast<size_t>(p.rowBytes) * (height - 1) + p.pixelBytes, kGuard);
    uint32_t state = width * 2654435761u + height;
    if (fill)
        for (uint32_t y = 0; y < height; ++y)
            for (size_t b = 0; b < p.pixelBytes; ++b)
                p.bytes[static_cast<size_t>(y) * p.rowBytes + b] =
                    static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    return p;
}

inline VRXImageDesc DescOf(const Geometry& g, const Page& src, const Page& dst) {
    return VRXImageDesc{g.width, g.height, src.rowBytes, g.srcBits, g.width, g.height, dst.rowBytes, g.dstBits};
}

inline void WriteBesideLibrary(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(std::string(VRX_FUZZ_LIBRARY_DIR) + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void RemoveBesideLibrary(const char* name) { std::remove((std::string(VRX_FUZZ_LIBRARY_DIR) + "/" + name).c_str()); }

}  // namespace vrxfuzz
