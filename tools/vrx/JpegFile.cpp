// JPEG through libjpeg(-turbo), decoded from memory.  The error manager
// lives in the call and long-jumps back to it; warnings (corrupt or
// truncated data) fail the read too, since libjpeg would otherwise hand back
// a page padded with gray.  Gray files stay gray, CMYK ones are converted
// to RGB with a note, every other colour space is decoded to RGB.  The resolution is the JFIF density when its unit is
// the inch or the centimetre.
#include <cstdio>
#include <csetjmp>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "ImageFile.h"

namespace vrxtool {

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0) OnJpegError(info);  // a warning: corrupt or missing data
}

constexpr uint8_t kDensityPerInch = 1;
constexpr uint8_t kDensityPerCentimetre = 2;

std::optional<double> Resolution(const jpeg_decompress_struct& info) {
    if (!info.saw_JFIF_marker || info.X_density == 0) return std::nullopt;
    if (info.density_unit == kDensityPerInch) return static_cast<double>(info.X_density);
    if (info.density_unit == kDensityPerCentimetre) return info.X_density * kCentimetresPerInch;
    return std::nullopt;
}

// Files with an Adobe marker store the inks inverted (255 is no ink), as
// the programs that write most CMYK JPEG files do.
void CmykToRgb(const uint8_t* inks, uint8_t* rgb, uint32_t width, bool inverted) {
    constexpr uint32_t kFull = 255;
    for (uint32_t x = 0; x < width; ++x, inks += 4, rgb += 3) {
        auto clear = [&](uint8_t ink) { return inverted ? uint32_t{ink} : kFull - ink; };
        const uint32_t black = clear(inks[3]);
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>((clear(inks[c]) * black + kFull / 2) / kFull);
    }
}

}  // namespace

Document ReadJpeg(const std::vector<uint8_t>& bytes, uint64_t mostPixels) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = OnJpegMessage;
    Document doc;
    doc.format = "JPEG";
    Page page;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        throw ImageError(std::string("bad JPEG file: ") + error.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Before the decompressor's buffers: a progressive file's take the whole page.
    try {
        CheckPageSize(info.image_width, info.image_height, mostPixels);
    } catch (const ImageError&) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    const bool gray = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    doc.pageKinds.push_back(gray ? "8-bit gray" : cmyk ? "32-bit CMYK" : "24-bit colour");
    if (cmyk) doc.notes.push_back("CMYK page converted to 24-bit RGB");
    info.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    page = Page::Blank(info.output_width, info.output_height, gray ? 8 : 24);
    page.dpi = Resolution(info);
    std::vector<uint8_t> inks(cmyk ? static_cast<size_t>(info.output_width) * 4 : 0);
    while (info.output_scanline < info.output_height) {
        uint8_t* out = page.Row(info.output_scanline);
        JSAMPROW row = cmyk ? inks.data() : out;
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) CmykToRgb(inks.data(), out, info.output_width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    doc.pages.push_back(std::move(page));
    return doc;
}

}  // namespace vrxtool
