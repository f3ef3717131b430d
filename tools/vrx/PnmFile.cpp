// The portable anymap formats: P1/P4 bitmaps, P2/P5 graymaps and P3/P6
// pixmaps in, P4/P5/P6 out.  A bitmap's 1 is black, the library's 1 white,
// so bits are inverted both ways.  Maxima other than 255 are rescaled to
// 8 bits with a note.  The format has no resolution.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ImageFile.h"

namespace vrxtool {

namespace {

constexpr uint32_t kMaxSample = 65535;
constexpr uint32_t kEightBitMax = 255;

class PnmParser {
public:
    explicit PnmParser(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // A decimal header field or plain-format sample, after blanks and comments.
    uint32_t Number() {
        SkipBlanks();
        if (at_ >= bytes_.size() || !std::isdigit(bytes_[at_])) throw ImageError("bad PNM file: number expected");
        uint64_t value = 0;
        while (at_ < bytes_.size() && std::isdigit(bytes_[at_])) {
            value = value * 10 + (bytes_[at_++] - '0');
            if (value > UINT32_MAX) throw ImageError("bad PNM file: number too large");
        }
        return static_cast<uint32_t>(value);
    }
    // A plain bitmap's next 0 or 1, which need no separator.
    uint32_t Bit() {
        SkipBlanks();
        if (at_ >= bytes_.size() || (bytes_[at_] != '0' && bytes_[at_] != '1'))
            throw ImageError("bad PNM file: truncated or bad bit");
        return bytes_[at_++] - '0';
    }
    // The single blank that ends the header of a raw format, then `count` bytes.
    const uint8_t* Raw(size_t count) {
        ++at_;
        if (at_ > bytes_.size() || bytes_.size() - at_ < count) throw ImageError("bad PNM file: file is truncated");
        const uint8_t* start = bytes_.data() + at_;
        at_ += count;
        return start;
    }

private:
    void SkipBlanks() {
        while (at_ < bytes_.size()) {
            if (bytes_[at_] == '#') {
                while (at_ < bytes_.size() && bytes_[at_] != '\n') ++at_;
            } else if (std::isspace(bytes_[at_])) {
                ++at_;
            } else {
                break;
            }
        }
    }
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 2;
};

uint8_t Scale(uint32_t sample, uint32_t maxValue) {
    if (sample > maxValue) throw ImageError("bad PNM file: sample above the maximum");
    return static_cast<uint8_t>((sample * kEightBitMax + maxValue / 2) / maxValue);
}

}  // namespace

Document ReadPnm(const std::vector<uint8_t>& bytes, uint64_t mostPixels) {
    const char kind = static_cast<char>(bytes[1]);
    const bool bitmap = kind == '1' || kind == '4';
    const bool colour = kind == '3' || kind == '6';
    const bool plain = kind <= '3';
    PnmParser parser(bytes);
    const uint32_t width = parser.Number();
    const uint32_t height = parser.Number();
    const uint32_t maxValue = bitmap ? 1 : parser.Number();
    if (width == 0 || height == 0) throw ImageError("bad PNM file: empty page");
    if (maxValue == 0 || maxValue > kMaxSample) throw ImageError("bad PNM file: bad maximum value");

    Document doc;
    doc.format = "PNM";
    doc.pageKinds.push_back(bitmap ? "1-bit bilevel" : colour ? "24-bit RGB" : "8-bit gray");
    if (!bitmap && maxValue != kEightBitMax)
        doc.notes.push_back("samples with maximum " + std::to_string(maxValue) + " rescaled to 8 bits");
    // Every sample takes at least one byte of the file (a raw bitmap's row
    // its packed bytes): a header that promises more pixels than the file
    // holds is refused before the page is allocated.
    const uint64_t samples64 = uint64_t{width} * height * (colour ? 3 : 1);
    const size_t sampleBytes = !plain && maxValue > kEightBitMax ? 2 : 1;
    const uint64_t packed64 = (uint64_t{width} + 7) / 8;
    const uint64_t leastBytes = bitmap && !plain ? packed64 * height : samples64 * sampleBytes;
    if (leastBytes > bytes.size()) throw ImageError("bad PNM file: file is truncated");
    CheckPageSize(width, height, mostPixels);
    Page page = Page::Blank(width, height, colour ? 24 : 8);
    const size_t samples = static_cast<size_t>(samples64);
    if (bitmap && plain) {
        for (size_t i = 0; i < samples; ++i) page.pixels[i] = parser.Bit() ? 0 : 255;
    } else if (bitmap) {
        const size_t packed = static_cast<size_t>(packed64);
        const uint8_t* raw = parser.Raw(packed * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                page.Row(y)[x] = (raw[static_cast<size_t>(y) * packed + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    } else if (plain) {
        for (size_t i = 0; i < samples; ++i) page.pixels[i] = Scale(parser.Number(), maxValue);
    } else {
        const uint8_t* raw = parser.Raw(samples * sampleBytes);
        for (size_t i = 0; i < samples; ++i) {
            const uint32_t v = sampleBytes == 2 ? (uint32_t{raw[2 * i]} << 8) | raw[2 * i + 1] : raw[i];
            page.pixels[i] = maxValue == kEightBitMax ? static_cast<uint8_t>(v) : Scale(v, maxValue);
        }
    }
    doc.pages.push_back(std::move(page));
    return doc;
}

void WritePnm(const std::string& path, const Page& page) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw ImageError("cannot create: " + std::string(std::strerror(errno)));
    const char kind = page.bitCount == 1 ? '4' : page.bitCount == 8 ? '5' : '6';
    bool ok = std::fprintf(file, "P%c\n%u %u\n", kind, page.width, page.height) > 0;
    if (page.bitCount != 1) ok = ok && std::fprintf(file, "255\n") > 0;
    const uint32_t rowBytes = Page::RowBytesFor(page.width, page.bitCount);
    std::vector<uint8_t> line(rowBytes);
    for (uint32_t y = 0; ok && y < page.height; ++y) {
        std::memcpy(line.data(), page.Row(y), rowBytes);
        if (page.bitCount == 1)
            for (uint8_t& b : line) b = static_cast<uint8_t>(~b);  // a bitmap's 1 is black
        ok = std::fwrite(line.data(), 1, rowBytes, file) == rowBytes;
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
        throw ImageError("cannot write: " + std::string(std::strerror(errno)));
    }
}

}  // namespace vrxtool
