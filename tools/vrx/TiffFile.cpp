// TIFF through libtiff, every page of the file.  Each open call gets its own
// error and warning handlers (TIFFOpenOptions), which write into that call's
// state, so threads never share them.
//
// Reading: 1-bit bilevel (either photometric), 8-bit gray and 8-bit RGB in
// strips are read row by row; 16-bit gray or RGB is cut to 8 bits and
// palettes are expanded, each with a note; everything else (tiles, separate
// planes, YCbCr, CMYK) goes through libtiff's RGBA reader.  The resolution is
// XResolution in its unit (inch or centimetre).
//
// Writing: 1-bit pages CCITT Group 4 with 0 as white (MinIsWhite), gray and
// colour pages deflate with the horizontal predictor, the resolution in
// inches, one directory per page.
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "ImageFile.h"

namespace vrxtool {

namespace {

struct TiffMessages {
    std::string error;
    std::string warning;
};

int OnTiffMessage(TIFF*, void* userData, const char* module, const char* format, va_list args) {
    std::string& into = *static_cast<std::string*>(userData);
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (into.empty()) into = (module != nullptr ? std::string(module) + ": " : std::string()) + text;
    return 1;  // handled: the process-wide handlers are not called
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr OpenTiff(const std::string& path, const char* mode, TiffMessages& messages) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) throw ImageError("out of memory");
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffMessage, &messages.error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffMessage, &messages.warning);
    TiffPtr tiff(TIFFOpenExt(path.c_str(), mode, options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

[[noreturn]] void Fail(const std::string& what, const TiffMessages& messages) {
    throw ImageError(what + (messages.error.empty() ? "" : ": " + messages.error));
}

template <typename T>
T Tag(TIFF* tiff, uint32_t tag, T fallback) {
    T value = fallback;
    TIFFGetFieldDefaulted(tiff, tag, &value);
    return value;
}

std::optional<double> Resolution(TIFF* tiff) {
    float x = 0;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) == 0 || !(x > 0)) return std::nullopt;
    switch (Tag<uint16_t>(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)) {
        case RESUNIT_INCH: return static_cast<double>(x);
        case RESUNIT_CENTIMETER: return x * kCentimetresPerInch;
        default: return std::nullopt;  // no absolute unit
    }
}

std::string KindOf(uint16_t photometric, uint16_t bits, uint16_t samples) {
    std::string kind = std::to_string(uint32_t{bits} * samples) + "-bit ";  // both up to 65,535
    switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK: return kind + (bits == 1 ? "bilevel" : "gray");
        case PHOTOMETRIC_RGB: return kind + "RGB";
        case PHOTOMETRIC_PALETTE: return kind + "palette";
        case PHOTOMETRIC_SEPARATED: return kind + "CMYK";
        case PHOTOMETRIC_YCBCR: return kind + "YCbCr";
        default: return kind + "photometric " + std::to_string(photometric);
    }
}

// Reads the rows of a strip-organised page of 1, 8 or 16 bits per sample,
// one or three samples (plus extra ones, which are dropped).
void ReadScanlines(TIFF* tiff, Page& page, uint16_t photometric, uint16_t bits, uint16_t samples,
                   const TiffMessages& messages) {
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tiff)));
    const bool invertGray = bits != 1 && photometric == PHOTOMETRIC_MINISWHITE;
    const uint32_t outChannels = page.bitCount == 24 ? 3 : 1;
    const uint32_t bytesPerSample = bits / 8;
    for (uint32_t y = 0; y < page.height; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) Fail("cannot read row " + std::to_string(y), messages);
        uint8_t* out = page.Row(y);
        if (bits == 1) {
            // A set bit is black in MinIsWhite pages and white in MinIsBlack ones.
            const bool setIsWhite = photometric == PHOTOMETRIC_MINISBLACK;
            for (uint32_t x = 0; x < page.width; ++x) {
                const bool bit = (line[x / 8] >> (7 - x % 8)) & 1;
                out[x] = bit == setIsWhite ? 255 : 0;
            }
            continue;
        }
        for (uint32_t x = 0; x < page.width; ++x)
            for (uint32_t c = 0; c < outChannels; ++c) {
                const size_t at = (static_cast<size_t>(x) * samples + c) * bytesPerSample;
                // 16-bit samples are in host order after libtiff; keep the high byte.
                uint8_t v = line[at];
                if (bytesPerSample == 2) {
                    uint16_t wide;
                    std::memcpy(&wide, &line[at], 2);
                    v = static_cast<uint8_t>(wide >> 8);
                }
                out[static_cast<size_t>(x) * outChannels + c] = invertGray ? static_cast<uint8_t>(255 - v) : v;
            }
    }
}

// A palette page of 1 to 8 bits per index, strips, expanded to RGB; the
// map's 16-bit levels are rounded to 8 bits.
void ReadPalette(TIFF* tiff, Page& page, uint16_t bits, const TiffMessages& messages) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) == 0) Fail("palette page without a colour map", messages);
    constexpr uint32_t kWideLevels = 257;  // 65535 / 255
    auto level = [](uint16_t wide) { return static_cast<uint8_t>((wide + kWideLevels / 2) / kWideLevels); };
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tiff)));
    const uint32_t mask = (1u << bits) - 1;
    for (uint32_t y = 0; y < page.height; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) Fail("cannot read row " + std::to_string(y), messages);
        uint8_t* out = page.Row(y);
        for (uint32_t x = 0; x < page.width; ++x, out += 3) {
            const size_t bit = static_cast<size_t>(x) * bits;
            const uint32_t index = (line[bit / 8] >> (8 - bits - bit % 8)) & mask;
            out[0] = level(red[index]);
            out[1] = level(green[index]);
            out[2] = level(blue[index]);
        }
    }
}

void ReadThroughRgba(TIFF* tiff, Page& page, const TiffMessages& messages) {
    std::vector<uint32_t> rgba(static_cast<size_t>(page.width) * page.height);
    if (TIFFReadRGBAImageOriented(tiff, page.width, page.height, rgba.data(), ORIENTATION_TOPLEFT, 0) == 0)
        Fail("cannot decode page", messages);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) {
            const uint32_t p = rgba[static_cast<size_t>(y) * page.width + x];
            uint8_t* out = page.Row(y) + static_cast<size_t>(x) * 3;
            out[0] = static_cast<uint8_t>(TIFFGetR(p));
            out[1] = static_cast<uint8_t>(TIFFGetG(p));
            out[2] = static_cast<uint8_t>(TIFFGetB(p));
        }
}

// The most bytes one stored byte decodes to, for the codecs that have such
// a bound: PackBits gives 128 bytes for 2, Deflate at most 1032 for 1, LZW's
// 12-bit codes at most 4096 bytes each.  Other codecs (the fax codes above
// all) may hold a large page in a few bytes: 0, no bound.
uint64_t MostExpansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE: return 1;
        case COMPRESSION_PACKBITS: return 64;
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE: return 1032;
        case COMPRESSION_LZW: return 4096;
        default: return 0;
    }
}

// A page whose stored strips or tiles cannot hold its pixels is refused
// before the page is allocated: a header of a few bytes may declare a page
// of gigabytes.  `rows` bytes of `rowBytes` each are the least the page
// decodes to.
void CheckStoredData(TIFF* tiff, uint64_t rowBytes, uint32_t rows, const TiffMessages& messages) {
    const uint64_t expansion = MostExpansion(Tag<uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE));
    if (expansion == 0) return;
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint64_t* counts = nullptr;
    if (TIFFGetField(tiff, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) == 0 || counts == nullptr)
        Fail("page without stored data", messages);
    uint64_t stored = 0;
    for (uint32_t i = 0; i < pieces; ++i) stored += counts[i];
    const uint64_t least = rowBytes * rows;
    if (stored < least / expansion + (least % expansion != 0 ? 1 : 0))
        Fail("file is truncated: its stored data cannot hold the page", messages);
}

Page ReadPage(TIFF* tiff, Document& doc, uint64_t mostPixels, const TiffMessages& messages) {
    uint32_t width = 0, height = 0;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 0 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 0 ||
        width == 0 || height == 0)
        Fail("page without a size", messages);
    CheckPageSize(width, height, mostPixels);
    const uint16_t bits = Tag<uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    const uint16_t samples = Tag<uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    const uint16_t photometric = Tag<uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    const uint16_t planar = Tag<uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    doc.pageKinds.push_back(KindOf(photometric, bits, samples));

    const bool grayLike = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool strips = !TIFFIsTiled(tiff) && (planar == PLANARCONFIG_CONTIG || samples == 1);
    const bool direct = strips && ((grayLike && samples == 1 && (bits == 1 || bits == 8 || bits == 16)) ||
                                   (photometric == PHOTOMETRIC_RGB && samples >= 3 && (bits == 8 || bits == 16)));
    const bool palette = strips && photometric == PHOTOMETRIC_PALETTE && samples == 1 && bits <= 8 &&
                         (bits == 1 || bits == 2 || bits == 4 || bits == 8);
    const std::string pageName = "page " + std::to_string(doc.pageKinds.size());
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    CheckStoredData(tiff, static_cast<uint64_t>(TIFFScanlineSize64(tiff)) * planes, height, messages);
    Page page = Page::Blank(width, height, grayLike && direct ? 8 : 24);
    page.dpi = Resolution(tiff);
    if (direct) {
        if (bits == 16) doc.notes.push_back(pageName + ": 16-bit samples reduced to 8 bits");
        if (samples > (grayLike ? 1 : 3)) doc.notes.push_back(pageName + ": extra channels dropped");
        ReadScanlines(tiff, page, photometric, bits, samples, messages);
    } else if (palette) {
        doc.notes.push_back(pageName + ": palette page expanded to 24-bit RGB");
        ReadPalette(tiff, page, bits, messages);
    } else {
        // Tiles, separate planes, YCbCr, CMYK, Lab, ...: libtiff's own conversion.
        const bool plainLayout = (grayLike || photometric == PHOTOMETRIC_RGB) && bits == 8 && samples <= 3;
        if (!plainLayout) doc.notes.push_back(pageName + ": " + doc.pageKinds.back() + " page converted to 24-bit RGB");
        ReadThroughRgba(tiff, page, messages);
    }
    return page;
}

}  // namespace

Document ReadTiff(const std::string& path, uint64_t mostPixels) {
    TiffMessages messages;
    TiffPtr tiff = OpenTiff(path, "r", messages);
    if (!tiff) Fail("bad TIFF file", messages);
    Document doc;
    doc.format = "TIFF";
    do {
        doc.pages.push_back(ReadPage(tiff.get(), doc, mostPixels, messages));
    } while (TIFFReadDirectory(tiff.get()) == 1);
    if (!messages.error.empty()) Fail("bad TIFF file", messages);
    return doc;
}

void WriteTiff(const std::string& path, const std::vector<Page>& pages) {
    TiffMessages messages;
    TiffPtr tiff = OpenTiff(path, "w", messages);
    if (!tiff) Fail("cannot create", messages);
    auto failed = [&](const std::string& what) {
        tiff.reset();
        std::remove(path.c_str());
        Fail(what, messages);
    };
    const auto count = static_cast<uint16_t>(pages.size());
    for (uint16_t index = 0; index < count; ++index) {
        const Page& page = pages[index];
        TIFF* t = tiff.get();
        const bool bilevel = page.bitCount == 1;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, page.bitCount == 24 ? 3 : 1);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     bilevel ? PHOTOMETRIC_MINISWHITE : page.bitCount == 24 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        if (bilevel) {
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, page.height);
        } else {
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
            TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        }
        if (page.dpi) {
            TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(*page.dpi));
            TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(*page.dpi));
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        }
        if (count > 1) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, index, count);
        }
        std::vector<uint8_t> line(page.rowBytes);
        for (uint32_t y = 0; y < page.height; ++y) {
            std::memcpy(line.data(), page.Row(y), page.rowBytes);
            if (bilevel)
                for (uint8_t& b : line) b = static_cast<uint8_t>(~b);  // MinIsWhite: 0 is white
            if (TIFFWriteScanline(t, line.data(), y, 0) < 0) failed("cannot write row " + std::to_string(y));
        }
        if (TIFFWriteDirectory(t) == 0) failed("cannot write page " + std::to_string(index + 1));
    }
    tiff.reset();
    if (!messages.error.empty()) {
        std::remove(path.c_str());
        Fail("cannot write", messages);
    }
}

}  // namespace vrxtool
