// A real page read from an image file and tiled to A4, for the benchmarks
// that run a stage on real scans beside their generated pages.  The file is
// read with the command-line tool's readers (PNG, TIFF, JPEG, PNM), made
// gray (colour by the tool's weighted conversion, 1-bit as 0 and 255) and
// repeated over the page.
#pragma once

#include <cstdint>
#include <string>

#include "../peers/PeerPages.h"

namespace vrx::bench {

// The first page of the file at `path`, gray, width bytes per row.
GrayPage ReadGrayPage(const std::string& path);

// That page tiled to A4 at `resolution`.
GrayPage TiledRealPage(const std::string& path, uint32_t resolution);

}  // namespace vrx::bench
