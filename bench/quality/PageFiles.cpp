// PNG through libpng's progressive-free read with every transform that
// turns the file into 8-bit RGB (palette and low-bit gray expanded, 16-bit
// stripped, alpha dropped, no gamma correction so the stored levels are the
// levels measured); JPEG through libjpeg into RGB.
#include "PageFiles.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace vrxquality {
namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr int kJpegDotsPerInch = 1;
constexpr uint32_t kLumaRed = 299, kLumaGreen = 587, kLumaBlue = 114, kLumaScale = 1000;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool EndsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = s[s.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

bool ReadPng(FILE* file, ColourPage& page, std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "libpng cannot start";
        return false;
    }
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not a readable PNG";
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xPerMetre, &yPerMetre, &unit) != 0 && unit == PNG_RESOLUTION_METER)
        page.dpi = static_cast<uint32_t>((double(xPerMetre) * kMetresPerInch) + 0.5);
    page.width = png_get_image_width(png, info);
    page.height = png_get_image_height(png, info);
    page.rgb.assign(static_cast<size_t>(page.width) * page.height * 3, 0);
    rows.resize(page.height);
    for (uint32_t y = 0; y < page.height; ++y) rows[y] = page.rgb.data() + static_cast<size_t>(y) * page.width * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool ReadJpeg(FILE* file, ColourPage& page, std::string& error) {
    jpeg_decompress_struct info;
    JpegError failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegFail;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        error = "not a readable JPEG";
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    if (info.density_unit == kJpegDotsPerInch) page.dpi = info.X_density;
    jpeg_start_decompress(&info);
    page.width = info.output_width;
    page.height = info.output_height;
    page.rgb.assign(static_cast<size_t>(page.width) * page.height * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = page.rgb.data() + static_cast<size_t>(info.output_scanline) * page.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool WritePng(const std::string& path, uint32_t width, uint32_t height, const uint8_t* pixels, bool colour) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr) != 0;
}

}  // namespace

bool ReadColourPage(const std::string& path, ColourPage& page, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    const bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
    const bool ok = jpeg ? ReadJpeg(file.get(), page, error) : ReadPng(file.get(), page, error);
    if (!ok) error = path + ": " + error;
    return ok;
}

bool ReadGrayPage(const std::string& path, GrayPage& page, std::string& error) {
    ColourPage colour;
    if (!ReadColourPage(path, colour, error)) return false;
    page = ToGray(colour);
    return true;
}

GrayPage ToGray(const ColourPage& page) {
    GrayPage gray;
    gray.width = page.width;
    gray.height = page.height;
    gray.dpi = page.dpi;
    gray.pixels.resize(static_cast<size_t>(page.width) * page.height);
    for (size_t i = 0; i < gray.pixels.size(); ++i) {
        const uint8_t* p = &page.rgb[i * 3];
        gray.pixels[i] =
            static_cast<uint8_t>((kLumaRed * p[0] + kLumaGreen * p[1] + kLumaBlue * p[2] + kLumaScale / 2) / kLumaScale);
    }
    return gray;
}

bool WriteGrayPng(const std::string& path, const GrayPage& page) {
    return WritePng(path, page.width, page.height, page.pixels.data(), false);
}

bool WriteColourPng(const std::string& path, const ColourPage& page) {
    return WritePng(path, page.width, page.height, page.rgb.data(), true);
}

}  // namespace vrxquality
