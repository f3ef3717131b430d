// Format dispatch: the reader looks at the file's signature, the writer at
// the output's extension.
#include "ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vrxtool {

namespace {

// The folder test comes first because opening a directory for reading can succeed on Linux, which
// would hide the real reason. Its error code is dropped on purpose: a path that does not exist
// counts as no folder and goes on to the open, whose message then names the cause.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) throw ImageError("is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImageError(std::string("cannot open: ") + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ImageError("read error");
    return bytes;
}

// The size test must stay ahead of std::equal, which reads as many bytes as the signature has
// without knowing where the file's bytes end. A 3-byte file tested against the 8-byte PNG
// signature is therefore a plain no.
bool StartsWith(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "scans.v2/page" has no extension,
    // while "scans.v2/page.PNG" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 may be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

void CheckPageSize(uint32_t width, uint32_t height, uint64_t mostPixels) {
    constexpr uint64_t kMostRowBytes = UINT32_MAX;
    constexpr uint64_t kWidestSample = 3;  // 24-bit pages
    // The widest row allowed is 4294967295 / 3 = 1431655765 pixels, whose 24-bit form takes
    // exactly 4294967295 bytes. One pixel more would wrap Page's 32-bit rowBytes. The test ignores
    // the page's real depth, so it also holds for a gray page that is widened to RGB later.
    const bool tooWide = width > kMostRowBytes / kWidestSample;
    // Widening one factor to 64 bits makes the product exact, since two 32-bit numbers cannot
    // overflow it.
    if (tooWide || uint64_t{width} * height > mostPixels)
        throw ImageError("page of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is above the limit of " + std::to_string(mostPixels) +
                         " pixels a page" + (tooWide ? " and its rows" : "") + " (--max-pixels raises it)");
}

Document ReadImageFile(const std::string& path, uint64_t mostPixels) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    if (bytes.empty()) throw ImageError("empty file");
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return ReadPng(bytes, mostPixels);
    // II marks little-endian and MM big-endian files; 42 is classic TIFF and 43 BigTIFF. Unlike
    // the other readers, the TIFF one gets the path and opens the file itself.
    if (StartsWith(bytes, {'I', 'I', 42, 0}) || StartsWith(bytes, {'M', 'M', 0, 42}) ||
        StartsWith(bytes, {'I', 'I', 43, 0}) || StartsWith(bytes, {'M', 'M', 0, 43}))
        return ReadTiff(path, mostPixels);
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return ReadJpeg(bytes, mostPixels);
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') return ReadPnm(bytes, mostPixels);
    throw ImageError("not a PNG, TIFF, JPEG or PNM file");
}

// The caller gets nullopt for a readable but unwritable type too: "page.jpg" has no writer here.
std::optional<FileFormat> OutputFormatFor(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == "png") return FileFormat::Png;
    if (ext == "tif" || ext == "tiff") return FileFormat::Tiff;
    if (ext == "pbm" || ext == "pgm" || ext == "ppm" || ext == "pnm") return FileFormat::Pnm;
    return std::nullopt;
}

void WriteImageFile(const std::string& path, const std::vector<Page>& pages) {
    // The checks on name and page count run before any writer is called, so a refused request
    // leaves an existing output file untouched. The empty test also makes pages.front() below
    // valid.
    const std::optional<FileFormat> format = OutputFormatFor(path);
    if (!format) throw ImageError("unknown output format (use .png, .tif, .pbm, .pgm, .ppm or .pnm)");
    if (pages.empty()) throw ImageError("no page to write");
    if (pages.size() > 1 && !HoldsManyPages(*format))
        throw ImageError("only TIFF holds several pages in one file");
    switch (*format) {
        case FileFormat::Png: return WritePng(path, pages.front());
        case FileFormat::Tiff: return WriteTiff(path, pages);
        case FileFormat::Pnm: {
            const std::string ext = LowerExtension(path);
            const uint16_t depth = pages.front().bitCount;
            // The three specific extensions each promise one depth, while .pnm takes whatever the
            // page has. A 24-bit page sent to "a.pgm" is refused, but "a.pnm" is passed on.
            const bool fits = ext == "pnm" || (ext == "pbm" && depth == 1) || (ext == "pgm" && depth == 8) ||
                              (ext == "ppm" && depth == 24);
            if (!fits)
                throw ImageError("." + ext + " cannot hold a " + std::to_string(depth) +
                                 "-bit page (use .pbm for 1-bit, .pgm for 8-bit, .ppm for 24-bit, or .pnm)");
            return WritePnm(path, pages.front());
        }
    }
}

}  // namespace vrxtool
