// PNG through libpng.  Errors of one read or write long-jump back to that
// call through its own png_struct, so threads never share error state.
// Reading brings every page to 8-bit gray or 24-bit RGB: palettes are
// expanded, 16-bit samples cut to 8 bits and alpha dropped, each with a
// note; 1-, 2- and 4-bit gray is widened to 8-bit gray.  The resolution is
// the pHYs chunk when its unit is the metre.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "ImageFile.h"

namespace vrxtool {

namespace {

// Error text of the call in progress; libpng calls back here before the jump.
struct PngErrorState {
    // Starts empty because the failure branches also run when libpng could not create a struct and
    // may not have reported any text.
    char message[256] = "";
};

// libpng requires that an error handler does not return. The text is copied into the caller's
// PngErrorState first, because that object is still there after the jump and after the png_struct
// is destroyed; text over 255 characters is cut.
[[noreturn]] void OnPngError(png_structp png, png_const_charp text) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text);
    png_longjmp(png, 1);
}

// Warnings are dropped, so a file that libpng can still decode is accepted; the JPEG reader, by
// contrast, fails on them.
void OnPngWarning(png_structp, png_const_charp) {}

// Borrows the caller's bytes, which must stay alive and unchanged until the read struct is
// destroyed.
struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // offset never passes the size, so the subtraction cannot wrap, whereas offset + count might.
    // With 100 bytes and offset 96, a request for 8 exceeds the 4 left and ends in OnPngError.
    if (count > reader->bytes->size() - reader->offset) png_error(png, "file is truncated");
    std::memcpy(out, reader->bytes->data() + reader->offset, count);
    reader->offset += count;
}

std::string KindOf(int colourType, int bitDepth) {
    const std::string bits = std::to_string(bitDepth) + "-bit ";
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return bits + "gray";
        case PNG_COLOR_TYPE_GRAY_ALPHA: return bits + "gray with alpha";
        case PNG_COLOR_TYPE_PALETTE: return bits + "palette";
        case PNG_COLOR_TYPE_RGB: return bits + "RGB";
        default: return bits + "RGB with alpha";
    }
}

std::optional<double> Resolution(png_structp png, png_infop info) {
    png_uint_32 xPerUnit = 0, yPerUnit = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &xPerUnit, &yPerUnit, &unit) == 0 || unit != PNG_RESOLUTION_METER ||
        xPerUnit == 0)
        return std::nullopt;
    // Only the horizontal density is used: 11811 pixels a metre gives 299.9994 dpi.
    return xPerUnit * kMetresPerInch;
}

}  // namespace

Document ReadPng(const std::vector<uint8_t>& bytes, uint64_t mostPixels) {
    PngErrorState error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (png == nullptr) throw ImageError("out of memory");
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&bytes, 0};
    Document doc;
    doc.format = "PNG";
    Page page;
    std::vector<png_bytep> rows;
    // The objects with destructors are declared above this point, so a jump back stays inside
    // their scope. Do not declare another one between here and the last libpng call, since longjmp
    // would leave its scope without running its destructor.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw ImageError(std::string("bad PNG file: ") + error.message);
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    const uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // This exception does not pass through the setjmp branch, so the structs must be freed here
    // before it goes on. The check precedes the pixel allocation in Page::Blank.
    try {
        CheckPageSize(width, height, mostPixels);
    } catch (const ImageError&) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }

    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    doc.pageKinds.push_back(KindOf(colourType, bitDepth));
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        doc.notes.push_back("palette page expanded to 24-bit RGB");
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (bitDepth == 16) {
        png_set_strip_16(png);
        doc.notes.push_back("16-bit samples reduced to 8 bits");
    }
    // Transparency can also come from a tRNS chunk in a file without an alpha channel, such as a
    // palette file, so both are tested.
    if ((colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_strip_alpha(png);
        doc.notes.push_back("alpha channel dropped");
    }
    // Must follow all the png_set calls: it makes the channel count read below describe the
    // converted rows, not the stored ones.
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    // After the conversions a row has one or three 8-bit channels, which matches Page's packed
    // rows: 100 pixels of 16-bit RGB with alpha become 300 bytes.
    page = Page::Blank(width, height, channels == 1 ? 8 : 24);
    page.dpi = Resolution(png, info);
    rows.resize(page.height);
    // These pointers lead into page.pixels, so the page must not be moved or resized until the
    // image is read. The whole table is needed because an interlaced file fills its rows over
    // several passes.
    for (uint32_t y = 0; y < page.height; ++y) rows[y] = page.Row(y);
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels too, so a file cut off there still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    doc.pages.push_back(std::move(page));
    return doc;
}

void WritePng(const std::string& path, const Page& page) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw ImageError("cannot create: " + std::string(std::strerror(errno)));
    PngErrorState error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(page.height);
    // The order matters: png_jmpbuf needs a valid struct. Creation failures and later libpng
    // errors share this branch, which closes and removes the partial file.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());
        throw ImageError(std::string("cannot write PNG: ") + (png == nullptr ? "out of memory" : error.message));
    }
    png_init_io(png, file);
    const int colourType = page.bitCount == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
    // 1-bit rows go out unchanged, as PNG gray also has 1 for white and the leftmost pixel in the
    // high bit.
    const int bitDepth = page.bitCount == 1 ? 1 : 8;
    png_set_IHDR(png, info, page.width, page.height, bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (page.dpi) {
        // Rounding to whole pixels a metre makes 300 dpi 11811, which Resolution reads back as
        // 299.9994.
        const auto perMetre = static_cast<png_uint_32>(std::lround(*page.dpi / kMetresPerInch));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    for (uint32_t y = 0; y < page.height; ++y) rows[y] = const_cast<png_bytep>(page.Row(y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a full disk can first show here. The structs
    // are already destroyed, so the branch above cannot close the file a second time.
    if (std::fclose(file) != 0) {
        std::remove(path.c_str());
        throw ImageError("cannot write PNG: " + std::string(std::strerror(errno)));
    }
}

}  // namespace vrxtool
