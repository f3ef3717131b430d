// Reading and writing page files.  The reader recognises the format by the
// file's first bytes, whatever its name; the writer chooses it by the
// output's extension.  Every reader and writer keeps its library's error
// state in the call (no process-wide handlers), so threads may read and write
// different files at once.
//
// Every reader checks the page size its file's header declares against a
// limit before it allocates any pixel buffer: a few bytes of fax-coded or
// JPEG data may declare a page of gigabytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Page.h"

namespace vrxtool {

enum class FileFormat { Png, Tiff, Pnm };  // the formats vrx writes

// The most pixels a page read from a file may have unless the caller says
// otherwise: 2^30, about twice an A0 page at 600 dpi (19,866 x 28,087 =
// 558 million pixels), 3 GB as 24-bit colour.
constexpr uint64_t kDefaultMostPixels = uint64_t{1} << 30;

// Throws ImageError when a page of `width` x `height` pixels has more than
// `mostPixels`, or rows too long for a 24-bit page's 32-bit row length.
void CheckPageSize(uint32_t width, uint32_t height, uint64_t mostPixels);

// The whole file, decoded, each page at most `mostPixels`; throws
// ImageError with the reason.
Document ReadImageFile(const std::string& path, uint64_t mostPixels = kDefaultMostPixels);

// The format that an output name asks for, by its extension (case ignored):
// .png, .tif/.tiff, .pbm/.pgm/.ppm/.pnm.  Nothing for any other.
std::optional<FileFormat> OutputFormatFor(const std::string& path);

// Whether a format holds several pages in one file.
inline bool HoldsManyPages(FileFormat format) { return format == FileFormat::Tiff; }

// Writes the pages (several only for TIFF) with their resolution; throws
// ImageError with the reason.
void WriteImageFile(const std::string& path, const std::vector<Page>& pages);

// Format-specific halves, used by the two functions above.
Document ReadPng(const std::vector<uint8_t>& bytes, uint64_t mostPixels = kDefaultMostPixels);
Document ReadTiff(const std::string& path, uint64_t mostPixels = kDefaultMostPixels);
Document ReadJpeg(const std::vector<uint8_t>& bytes, uint64_t mostPixels = kDefaultMostPixels);
Document ReadPnm(const std::vector<uint8_t>& bytes, uint64_t mostPixels = kDefaultMostPixels);
void WritePng(const std::string& path, const Page& page);
void WriteTiff(const std::string& path, const std::vector<Page>& pages);
void WritePnm(const std::string& path, const Page& page);

// Conversions shared by the readers.
constexpr double kMetresPerInch = 0.0254;
constexpr double kCentimetresPerInch = 2.54;

}  // namespace vrxtool
