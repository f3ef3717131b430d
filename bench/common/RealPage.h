// A real page read from an image file and tiled to A4, for the benchmarks
// that run a stage on real scans beside their generated pages.  The file is
// read with the command-line tool's readers (PNG, TIFF, JPEG, PNM), made
// gray (colour by the tool's weighted conversion, 1-bit as 0 and 255) and
// repeated over the page; a colour page can also be had in colour, for the
// colour filter's rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../peers/PeerPages.h"

namespace vrx::bench {

// The page file VRX_BENCH_PAGE names, for the stage benchmarks that can run
// on a real page; null when it is unset or empty.
const char* BenchPageFile();

// The first page of the file at `path`, gray, width bytes per row.
GrayPage ReadGrayPage(const std::string& path);

// That page tiled to A4 at `resolution`.
GrayPage TiledRealPage(const std::string& path, uint32_t resolution);

// Whether the first page of the file is in colour (24-bit).
bool IsColourPage(const std::string& path);

// The first page of a colour file tiled to `width` x `height` (the size of
// its gray A4 page), RGB interleaved, three bytes per pixel.
std::vector<uint8_t> TiledRealColourPage(const std::string& path, uint32_t width, uint32_t height);

}  // namespace vrx::bench
