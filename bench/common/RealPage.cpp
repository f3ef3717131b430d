// Real pages for the benchmarks (see RealPage.h): read with the tool's image
// readers, made gray or kept in colour, and tiled with the generated pages'
// tiling.
#include "RealPage.h"

#include <cstdlib>
#include <cstring>

#include "ImageFile.h"
#include "PageConvert.h"

namespace vrx::bench {

const char* BenchPageFile() {
    const char* path = std::getenv("VRX_BENCH_PAGE");
    // The string belongs to the environment, so callers must not free it.
    return path != nullptr && *path != '\0' ? path : nullptr;
}

GrayPage ReadGrayPage(const std::string& path) {
    const vrxtool::Document doc = vrxtool::ReadImageFile(path);
    // A copy, since the conversions below replace it; at() throws when the file yielded no page.
    vrxtool::Page page = doc.pages.at(0);
    if (page.bitCount == 24) page = vrxtool::ToGray(page);
    // Expands packed bits to one byte per pixel, which the row copy below relies on.
    if (page.bitCount == 1) page = vrxtool::BitsToGray(page);
    GrayPage gray{page.width, page.height, std::vector<uint8_t>(static_cast<size_t>(page.width) * page.height)};
    // Copying width bytes from each row leaves out any padding, so the result is tightly packed.
    for (uint32_t y = 0; y < page.height; ++y)
        std::memcpy(gray.pixels.data() + static_cast<size_t>(y) * page.width, page.Row(y), page.width);
    return gray;
}

GrayPage TiledRealPage(const std::string& path, uint32_t resolution) {
    return TiledPage(ReadGrayPage(path), resolution);
}

bool IsColourPage(const std::string& path) {
    // Reads the whole file just to look at the first page's depth.
    return vrxtool::ReadImageFile(path).pages.at(0).bitCount == 24;
}

std::vector<uint8_t> TiledRealColourPage(const std::string& path, uint32_t width, uint32_t height) {
    const vrxtool::Document doc = vrxtool::ReadImageFile(path);
    // The page must be 24-bit, as the copy below takes three bytes per pixel without converting;
    // IsColourPage tells beforehand.
    const vrxtool::Page& page = doc.pages.at(0);
    constexpr uint32_t kRgbBytes = 3;
    // A 1000-pixel row takes 3000 bytes, with no padding between rows of the tile.
    const size_t rowBytes = static_cast<size_t>(page.width) * kRgbBytes;
    std::vector<uint8_t> tile(rowBytes * page.height);
    for (uint32_t y = 0; y < page.height; ++y) std::memcpy(tile.data() + y * rowBytes, page.Row(y), rowBytes);
    return TiledPixels(tile, page.width, page.height, kRgbBytes, width, height);
}

}  // namespace vrx::bench
