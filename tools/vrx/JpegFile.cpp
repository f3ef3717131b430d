// JPEG through libjpeg(-turbo), decoded from memory.  The error manager
// lives in the call and long-jumps back to it; warnings (corrupt or
// truncated data) fail the read too, since libjpeg would otherwise hand back
// a page padded with gray.  Gray files stay gray, every other colour space
// is decoded to RGB.  The resolution is the JFIF density when its unit is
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

}  // namespace

Document ReadJpeg(const std::vector<uint8_t>& bytes) {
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
    const bool gray = info.jpeg_color_space == JCS_GRAYSCALE;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        throw ImageError("CMYK JPEG files are not supported");
    }
    doc.pageKinds.push_back(gray ? "8-bit gray" : "24-bit colour");
    info.out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    page = Page::Blank(info.output_width, info.output_height, gray ? 8 : 24);
    page.dpi = Resolution(info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = page.Row(info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    doc.pages.push_back(std::move(page));
    return doc;
}

}  // namespace vrxtool
