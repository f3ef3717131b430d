// Reading and writing page files.  The reader recognises the format by the
// file's first bytes, whatever its name; the writer chooses it by the
// output's extension.  Every reader and writer keeps its library's error
// state in the call (no process-wide handlers), so threads may read and write
// different files at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Page.h"

namespace vrxtool {

enum class FileFormat { Png, Tiff, Pnm };  // the formats vrx writes

// The whole file, decoded; throws ImageError with the reason.
Document ReadImageFile(const std::string& path);

// The format that an output name asks for, by its extension (case ignored):
// .png, .tif/.tiff, .pbm/.pgm/.ppm/.pnm.  Nothing for any other.
std::optional<FileFormat> OutputFormatFor(const std::string& path);

// Whether a format holds several pages in one file.
inline bool HoldsManyPages(FileFormat format) { return format == FileFormat::Tiff; }

// Writes the pages (several only for TIFF) with their resolution; throws
// ImageError with the reason.
void WriteImageFile(const std::string& path, const std::vector<Page>& pages);

// Format-specific halves, used by the two functions above.
Document ReadPng(const std::vector<uint8_t>& bytes);
Document ReadTiff(const std::string& path);
Document ReadJpeg(const std::vector<uint8_t>& bytes);
Document ReadPnm(const std::vector<uint8_t>& bytes);
void WritePng(const std::string& path, const Page& page);
void WriteTiff(const std::string& path, const std::vector<Page>& pages);
void WritePnm(const std::string& path, const Page& page);

// Conversions shared by the readers.
constexpr double kMetresPerInch = 0.0254;
constexpr double kCentimetresPerInch = 2.54;

}  // namespace vrxtool
