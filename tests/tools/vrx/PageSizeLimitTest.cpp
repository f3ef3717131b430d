// vrx's readers refuse a page above their pixel limit from the file's
// header, before any pixel buffer: tiny files of each format that declare
// pages of 10^10 pixels or more are refused with the limit's message (read
// on, they would ask for tens of GB, or fail as truncated only after
// allocating), and a small page reads at a limit of exactly its pixels and
// is refused one pixel below.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ImageFile.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void PutBigEndian(Bytes& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutPngChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()), 4);
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))), 4);
}

// An 8-bit gray PNG header of `width` x `height` and a few bytes of data.
Bytes PngDeclaring(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian(header, width, 4);
    PutBigEndian(header, height, 4);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8 bits, gray, deflate, no filter, no interlace
    PutPngChunk(png, "IHDR", header);
    PutPngChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00});
    PutPngChunk(png, "IEND", {});
    return png;
}

// A progressive gray JPEG of `width` x `height` up to its first scan: the
// decoder's buffers for such a file hold the whole page's coefficients.
Bytes ProgressiveJpegDeclaring(uint16_t width, uint16_t height) {
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    jpeg.insert(jpeg.end(), 64, 1);  // quantisation table 0
    jpeg.insert(jpeg.end(), {0xFF, 0xC2, 0x00, 0x0B, 8});
    PutBigEndian(jpeg, height, 2);
    PutBigEndian(jpeg, width, 2);
    jpeg.insert(jpeg.end(), {1, 1, 0x11, 0});  // one component, 1 x 1, table 0
    for (const uint8_t table : {0x00, 0x10}) {   // one-code DC and AC tables
        jpeg.insert(jpeg.end(), {0xFF, 0xC4, 0x00, 0x14, table, 1});
        jpeg.insert(jpeg.end(), 15, 0);
        jpeg.push_back(0);
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 0, 0});  // DC scan
    jpeg.insert(jpeg.end(), {0x00, 0x00, 0xFF, 0xD9});
    return jpeg;
}

class PageSizeLimit : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = (fs::temp_directory_path() / ("vrx-page-limit-" + std::to_string(getpid()))).string();
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return Path(name);
    }
    // A CCITT Group 4 TIFF of `width` x `height` whose one strip holds 8 bytes.
    std::string WriteG4Declaring(const std::string& name, uint32_t width, uint32_t height) const {
        TIFF* tiff = TIFFOpen(Path(name).c_str(), "w");
        EXPECT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        uint8_t strip[8] = {0x00, 0x10, 0x01, 0x00, 0x10, 0x01, 0x00, 0x00};
        TIFFWriteRawStrip(tiff, 0, strip, sizeof strip);
        TIFFClose(tiff);
        return Path(name);
    }

private:
    std::string folder_;
};

void ExpectRefusedForSize(const std::function<void()>& read, const std::string& what) {
    try {
        read();
        ADD_FAILURE() << what << ": read";
    } catch (const vrxtool::ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("above the limit"), std::string::npos) << what << ": " << e.what();
    }
}

TEST_F(PageSizeLimit, TinyFilesDeclaringHugePagesAreRefusedFromTheHeader) {
    const std::string files[] = {
        Write("huge.png", PngDeclaring(100000, 100000)),
        Write("huge.jpg", ProgressiveJpegDeclaring(65000, 65000)),
        WriteG4Declaring("huge.tif", 100000, 100000),
    };
    for (const std::string& file : files) {
        ASSERT_LT(fs::file_size(file), 400u) << file;
        ExpectRefusedForSize([&] { vrxtool::ReadImageFile(file); }, file);
    }
}

TEST_F(PageSizeLimit, EachReaderTakesAPageOfExactlyTheLimit) {
    vrxtool::Page gray = vrxtool::Page::Blank(7, 5, 8, 0x80);
    vrxtool::Page colour = vrxtool::Page::Blank(7, 5, 24, 0x40);
    vrxtool::WritePng(Path("gray.png"), gray);
    vrxtool::WriteTiff(Path("two.tif"), {gray, colour});
    vrxtool::WritePnm(Path("colour.ppm"), colour);
    const std::string jpeg = std::string(VRX_IMAGE_CORPUS) + "/gray.jpg";
    for (const std::string& file : {Path("gray.png"), Path("two.tif"), Path("colour.ppm"), jpeg}) {
        const vrxtool::Document doc = vrxtool::ReadImageFile(file);
        const vrxtool::Page& page = doc.pages.at(0);
        const uint64_t pixels = uint64_t{page.width} * page.height;
        EXPECT_EQ(vrxtool::ReadImageFile(file, pixels).pages.size(), doc.pages.size()) << file;
        ExpectRefusedForSize([&] { vrxtool::ReadImageFile(file, pixels - 1); }, file);
    }
}

TEST(PageSizeCheck, MultipliesIn64BitsAndBoundsTheRowLength) {
    struct Case {
        uint32_t width, height;
        uint64_t most;
        bool refused;
    };
    const Case cases[] = {
        {65536, 65536, uint64_t{1} << 32, false},  // the product is 2^32
        {65536, 65537, uint64_t{1} << 32, true},
        {1431655765, 1, uint64_t{1} << 40, false},  // 3 x width is just below 2^32
        {1431655766, 1, uint64_t{1} << 40, true},
        {1, 1, 1, false},
    };
    for (const Case& c : cases) {
        bool refused = false;
        try {
            vrxtool::CheckPageSize(c.width, c.height, c.most);
        } catch (const vrxtool::ImageError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.width << " x " << c.height << " at most " << c.most;
    }
}

}  // namespace
