#include "RealPage.h"

#include <cstring>

#include "ImageFile.h"
#include "PageConvert.h"

namespace vrx::bench {

GrayPage ReadGrayPage(const std::string& path) {
    const vrxtool::Document doc = vrxtool::ReadImageFile(path);
    vrxtool::Page page = doc.pages.at(0);
    if (page.bitCount == 24) page = vrxtool::ToGray(page);
    if (page.bitCount == 1) page = vrxtool::BitsToGray(page);
    GrayPage gray{page.width, page.height, std::vector<uint8_t>(static_cast<size_t>(page.width) * page.height)};
    for (uint32_t y = 0; y < page.height; ++y)
        std::memcpy(gray.pixels.data() + static_cast<size_t>(y) * page.width, page.Row(y), page.width);
    return gray;
}

GrayPage TiledRealPage(const std::string& path, uint32_t resolution) {
    return TiledPage(ReadGrayPage(path), resolution);
}

}  // namespace vrx::bench
