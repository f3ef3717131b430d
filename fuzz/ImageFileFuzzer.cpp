// Fuzz target: vrx's page readers (PNG, TIFF, JPEG, PNM, told apart by the
// first bytes as vrx does) on arbitrary files.  A file is either refused
// with an ImageError or gives pages whose pixels fill their rows exactly.
// Each process writes its inputs to a file of its own in the temporary
// folder (the TIFF reader reads from a path).
//
// Compressed pages (fax codes, JPEG) may declare pages of gigabytes in a few
// bytes, which a reader rightly allocates: inputs whose pages together
// declare more than kMostPixels are skipped, so that the run stays within
// its memory limit and finds faults rather than large pages.
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzTarget.h"
#include "ImageFile.h"
#include "PrivateLibraryFolder.h"

namespace {

// The process's input file, removed when the process ends.
class InputFile {
public:
    InputFile() : path_(vrxtool::PrivateLibraryFolder::Places().front() + "/vrx-fuzz-image-XXXXXX") {
        const int fd = mkstemp(path_.data());
        if (fd < 0) std::abort();
        close(fd);
    }
    ~InputFile() { std::remove(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& InputPath() {
    static const InputFile file;
    return file.path();
}

constexpr uint64_t kMostPixels = uint64_t{1} << 24;

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The pixels the file's headers declare (as far as a quick look finds them).
uint64_t DeclaredPixels(const uint8_t* data, size_t size, const std::string& path) {
    constexpr size_t kPngSizeAt = 16;  // IHDR's width and height
    if (size >= kPngSizeAt + 8 && data[0] == 0x89 && data[1] == 'P')
        return uint64_t{BigEndian32(data + kPngSizeAt)} * BigEndian32(data + kPngSizeAt + 4);
    if (size >= 4 && ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))) {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        if (tiff == nullptr) return 0;
        uint64_t pixels = 0;
        do {
            uint32_t width = 0, height = 0;
            TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
            pixels += uint64_t{width} * height;
        } while (pixels <= kMostPixels && TIFFReadDirectory(tiff) != 0);
        TIFFClose(tiff);
        return pixels;
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8) {
        // every start-of-frame marker's height and width
        uint64_t pixels = 0;
        for (size_t i = 2; i + 8 < size; ++i)
            if (data[i] == 0xFF && data[i + 1] >= 0xC0 && data[i + 1] <= 0xCF && data[i + 1] != 0xC4 &&
                data[i + 1] != 0xC8 && data[i + 1] != 0xCC)
                pixels += static_cast<uint64_t>((data[i + 5] << 8) | data[i + 6]) * ((data[i + 7] << 8) | data[i + 8]);
        return pixels;
    }
    return 0;  // PNM: the reader bounds the page by the file's size
}

void CheckPage(const vrxtool::Page& page) {
    const bool depth = page.bitCount == 1 || page.bitCount == 8 || page.bitCount == 24;
    if (!depth || page.rowBytes < vrxtool::Page::RowBytesFor(page.width, page.bitCount) ||
        page.pixels.size() != static_cast<size_t>(page.rowBytes) * page.height) {
        std::fprintf(stderr, "a page of %u x %u, %u bits, %u row bytes holds %zu bytes\n", page.width, page.height,
                     page.bitCount, page.rowBytes, page.pixels.size());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (DeclaredPixels(data, size, InputPath()) > kMostPixels) return 0;
    try {
        const vrxtool::Document document = vrxtool::ReadImageFile(InputPath());
        for (const vrxtool::Page& page : document.pages) CheckPage(page);
    } catch (const vrxtool::ImageError&) {
    }
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    // The corpus holds files of every format that vrx wrote; a small gray
    // PNM starts a bare run.
    const std::string pgm = "P5\n3 2\n255\n\x10\x80\xF0\x00\x7F\xFF";
    return {std::vector<uint8_t>(pgm.begin(), pgm.end())};
}

}  // namespace vrxfuzz
