// Pieces shared by the fuzz targets: a little-endian byte reader over the
// input, page geometry taken from it (row lengths too short for a row,
// unsupported depths and, on Linux, rows 2^31 bytes and more apart
// included), caller-style page buffers that end at the last row's pixels
// with sentinel padding, filled from the input, and one process call on
// such pages with their padding checked after it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "FuzzLibrary.h"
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
// Side bytes from 224 on give the few larger pages: 48 to 544 pixels.
constexpr uint8_t kLargeSideFrom = 224;
constexpr uint32_t kLargeSideStep = 16;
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
    bool srcWide = false;  // rows 2^31 + the pixels + slack bytes apart
    bool dstWide = false;
};

// Depth choices: below 192 the usual depths; 192 to 223 the usual depths
// with wide rows (bit 0: source, bit 1: destination, neither: both); from
// 224 on odd depths.
constexpr uint8_t kWideRowsFrom = 192;
constexpr uint8_t kOddDepthsFrom = 224;

inline uint32_t ReadSide(ByteReader& in) {
    const uint8_t b = in.U8();
    return b < kLargeSideFrom ? b % kMaxSide : kMaxSide + (b - kLargeSideFrom) * kLargeSideStep;
}

// Four bytes: width, height, depth choice, row slack (two nibbles).
// `usual` lists the depth pair (source, destination) the family accepts.
inline Geometry ReadGeometry(ByteReader& in, uint16_t usualSrc, uint16_t usualDst) {
    static const uint16_t kOddDepths[] = {1, 8, 16, 24, 32, 0};
    Geometry g;
    g.width = ReadSide(in);
    g.height = ReadSide(in);
    const uint8_t depth = in.U8();
    g.srcBits = depth < kOddDepthsFrom ? usualSrc : kOddDepths[depth % 6];
    g.dstBits = depth < kOddDepthsFrom ? usualDst : kOddDepths[(depth / 6) % 6];
    if (depth >= kWideRowsFrom && depth < kOddDepthsFrom) {
        const bool neither = (depth & 3) == 0;
        g.srcWide = neither || (depth & 1) != 0;
        g.dstWide = neither || (depth & 2) != 0;
    }
    if ((g.srcWide || g.dstWide) && g.height > kMaxSide) g.height %= kMaxSide;  // a few reserved rows
    const uint8_t slack = in.U8();
    g.srcSlack = static_cast<int>(slack & 0xF) - kRowSlackBias;
    g.dstSlack = static_cast<int>(slack >> 4) - kRowSlackBias;
    return g;
}

#if !defined(_WIN32)
// Rows far apart in one reserved address range: only the memory pages that
// hold some row's pixels are backed, so any other byte faults; the last
// row's pixels end where an inaccessible page begins.
class SparseRows {
public:
    SparseRows(uint32_t rows, size_t rowBytes, size_t pixelBytes) : rowBytes_(rowBytes), pixelBytes_(pixelBytes) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t span = static_cast<size_t>(rows - 1) * rowBytes + pixelBytes;
        const size_t spanPages = (span + page_ - 1) / page_ * page_;
        reserved_ = spanPages + page_;
        void* base = mmap(nullptr, reserved_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) std::abort();
        reservation_ = static_cast<uint8_t*>(base);
        pixels_ = reservation_ + spanPages - span;
        for (uint32_t y = 0; y < rows; ++y) {
            uint8_t* first = RoundDown(Row(y));
            if (mprotect(first, BackedEnd(y) - first, PROT_READ | PROT_WRITE) != 0) std::abort();
            std::fill(Row(y), BackedEnd(y), kGuard);
        }
    }
    ~SparseRows() { munmap(reservation_, reserved_); }
    SparseRows(const SparseRows&) = delete;
    SparseRows& operator=(const SparseRows&) = delete;

    uint8_t* Row(uint32_t y) const { return pixels_ + static_cast<size_t>(y) * rowBytes_; }
    // The end of the backed memory after row y's pixels.
    uint8_t* BackedEnd(uint32_t y) const { return RoundUp(Row(y) + pixelBytes_); }

private:
    uint8_t* RoundDown(uint8_t* p) const {
        return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) / page_ * page_);
    }
    uint8_t* RoundUp(uint8_t* p) const { return RoundDown(p + page_ - 1); }

    size_t rowBytes_, pixelBytes_, page_ = 0, reserved_ = 0;
    uint8_t* reservation_ = nullptr;
    uint8_t* pixels_ = nullptr;
};
#endif

constexpr int64_t kWideRowBytes = int64_t{1} << 31;

// A caller's page: the buffer ends right after the last row's pixels, so
// that a sanitizer sees any byte written or read beyond them, and the bytes
// after the other rows' pixels hold a sentinel that no call may change.
struct Page {
    std::vector<uint8_t> bytes;
    uint32_t rowBytes = 0;
    size_t pixelBytes = 0;  // of one row, as the descriptor claims them
    uint32_t rows = 0;
    uint8_t spare = 0;  // stands in for an empty buffer, which is still a valid pointer
#if !defined(_WIN32)
    std::unique_ptr<SparseRows> sparse;  // wide rows
#endif

    uint8_t* Row(uint32_t y) {
#if !defined(_WIN32)
        if (sparse) return sparse->Row(y);
#endif
        return bytes.data() + static_cast<size_t>(y) * rowBytes;
    }
    uint8_t* data() {
#if !defined(_WIN32)
        if (sparse) return sparse->Row(0);
#endif
        return bytes.empty() ? &spare : bytes.data();
    }

    // Aborts when a padding byte no longer holds the sentinel (of wide
    // rows, those in the memory pages of the row's pixels).
    void CheckPadding() {
        if (rowBytes <= pixelBytes) return;
        for (uint32_t y = 0; y + 1 < rows; ++y) {
            const uint8_t* end = Row(y) + rowBytes;
#if !defined(_WIN32)
            if (sparse) end = sparse->BackedEnd(y);
#endif
            for (const uint8_t* b = Row(y) + pixelBytes; b < end; ++b)
                if (*b != kGuard) {
                    std::fprintf(stderr, "padding byte %td of row %u was changed\n", b - Row(y), y);
                    std::abort();
                }
        }
    }
};

// `wide` puts the rows 2^31 bytes further apart (Linux; elsewhere ignored).
inline Page MakePage(uint32_t width, uint32_t height, uint16_t bits, int slack, bool fill, bool wide = false) {
    Page p;
    const int64_t pixelBytes = (static_cast<int64_t>(width) * bits + 7) / 8;
#if defined(_WIN32)
    wide = false;
#endif
    const int64_t extra = wide && height != 0 ? kWideRowBytes : 0;
    p.rowBytes = static_cast<uint32_t>(std::max<int64_t>(0, pixelBytes + slack + extra));
    p.pixelBytes = static_cast<size_t>(pixelBytes);
    p.rows = height;
#if !defined(_WIN32)
    if (extra != 0) p.sparse = std::make_unique<SparseRows>(height, p.rowBytes, p.pixelBytes);
#endif
    if (height != 0 && extra == 0)
        p.bytes.assign(static_cast<size_t>(p.rowBytes) * (height - 1) + p.pixelBytes, kGuard);
    uint32_t state = width * 2654435761u + height;
    if (fill)
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = p.Row(y);
            for (size_t b = 0; b < p.pixelBytes; ++b) row[b] = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
        }
    return p;
}

inline VRXImageDesc DescOf(const Geometry& g, const Page& src, const Page& dst) {
    return VRXImageDesc{g.width, g.height, src.rowBytes, g.srcBits, g.width, g.height, dst.rowBytes, g.dstBits};
}

// Overwrites the page's pixel bytes with `pattern` repeated (nothing when
// it is empty), so that the fuzzer steers the pixels too.
inline void Paint(Page& page, const std::string& pattern) {
    if (pattern.empty()) return;
    size_t at = 0;
    for (uint32_t y = 0; y < page.rows; ++y) {
        uint8_t* row = page.Row(y);
        for (size_t b = 0; b < page.pixelBytes; ++b, at = (at + 1) % pattern.size())
            row[b] = static_cast<uint8_t>(pattern[at]);
    }
}

// One process call on fresh pages of geometry `g`: `call(src, dst, desc)`;
// afterwards no padding byte of either page may have changed.
template <typename Call>
void RunPage(const Geometry& g, const std::string& pattern, Call call) {
    Page src = MakePage(g.width, g.height, g.srcBits, g.srcSlack, true, g.srcWide);
    Page dst = MakePage(g.width, g.height, g.dstBits, g.dstSlack, false, g.dstWide);
    Paint(src, pattern);
    const VRXImageDesc desc = DescOf(g, src, dst);
    call(src.data(), dst.data(), &desc);
    src.CheckPadding();
    dst.CheckPadding();
}

// The pages of one input: kPagesPerInput calls on pages of the two
// geometries in turn, `call(page, src, dst, desc)`.
constexpr int kPagesPerInput = 3;

template <typename Call>
void RunPages(const Geometry (&g)[2], const std::string& pattern, Call call) {
    for (int page = 0; page < kPagesPerInput; ++page)
        RunPage(g[page % 2], pattern,
                [&](uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) { call(page, src, dst, desc); });
}

}  // namespace vrxfuzz
