// Writes the synthetic A4 scan of the HD binarization benchmarks as an 8-bit
// PNG with its resolution, for the vrx batch benchmark.
#include <cstdio>
#include <cstdlib>

#include "ImageFile.h"
#include "ScanPage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DPI OUTPUT.png\n", argv[0]);
        return 2;
    }
    const auto dpi = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const vrx::bench::ScanPage scan = vrx::bench::MakeScanPage(dpi);
    vrxtool::Page page = vrxtool::Page::Blank(scan.width, scan.height, 8);
    page.pixels = scan.pixels;
    page.dpi = dpi;
    try {
        vrxtool::WriteImageFile(argv[2], {page});
    } catch (const vrxtool::ImageError& e) {
        std::fprintf(stderr, "%s: %s\n", argv[2], e.what());
        return 1;
    }
    return 0;
}
