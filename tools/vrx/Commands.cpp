// `info` reads each file whole, so what it reports is what the filters get.
// `sheet` scales the first page of every file to one height by averaging
// the source pixels under each sheet pixel (a 1-bit page stays legible),
// and puts them in a row on a gray ground.
#include "Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ExitCodes.h"
#include "ImageFile.h"
#include "PageConvert.h"

namespace vrxtool {

namespace {

// Used around the whole sheet as well as between neighbouring pages.
constexpr uint32_t kSheetGap = 16;
constexpr uint8_t kSheetGround = 160;

std::string ResolutionText(const Page& page) {
    // Four significant digits hide the rounding left by unit conversions: 299.9994 prints as 300
    // dpi, while 203.2 stays as it is.
    if (!page.dpi) return "no resolution";
    char text[32];
    std::snprintf(text, sizeof text, "%.4g dpi", *page.dpi);
    return text;
}

// Box-filtered copy of `page` (8 or 24 bits) at `height` rows, as RGB.
Page Scaled(const Page& page, uint32_t height) {
    const Page rgb = page.bitCount == 24 ? page : ToRgb(page);
    // Source rows per output row, used for columns too so that proportions hold: 3300 rows brought
    // to 660 give 5, and 2550 columns become 510. `height` must not be zero.
    const double scale = static_cast<double>(rgb.height) / height;
    // At least one column, however narrow the page is.
    const auto width = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(rgb.width / scale)));
    Page out = Page::Blank(width, height, 24);
    for (uint32_t y = 0; y < height; ++y) {
        const auto y0 = static_cast<uint32_t>(y * scale);
        // Each output row covers at least one source row. When a page is enlarged the span can be
        // empty: at scale 0.5, row 0 runs from 0 to 0 and is raised to 1. Without that, `count`
        // would be zero and the division below would fail.
        const uint32_t y1 = std::max(y0 + 1, std::min(rgb.height, static_cast<uint32_t>((y + 1) * scale)));
        for (uint32_t x = 0; x < width; ++x) {
            const auto x0 = static_cast<uint32_t>(x * scale);
            // The same rule for columns. Rounding the width adds at most half a column, so the
            // last x0 still lies inside the source.
            const uint32_t x1 = std::max(x0 + 1, std::min(rgb.width, static_cast<uint32_t>((x + 1) * scale)));
            for (uint32_t c = 0; c < 3; ++c) {
                uint64_t sum = 0;
                for (uint32_t sy = y0; sy < y1; ++sy)
                    for (uint32_t sx = x0; sx < x1; ++sx) sum += rgb.Row(sy)[sx * 3 + c];
                const uint64_t count = uint64_t{y1 - y0} * (x1 - x0);
                // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels
                // gives (7 + 2) / 4 = 2.
                out.Row(y)[x * 3 + c] = static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return out;
}

}  // namespace

int RunInfo(const std::vector<std::string>& files, uint64_t mostPixels) {
    int status = kExitOk;
    for (const std::string& file : files) {
        try {
            // The file is read before anything is printed, so an unreadable one produces only its
            // error line.
            const Document doc = ReadImageFile(file, mostPixels);
            std::printf("%s: %s, %zu page%s\n", file.c_str(), doc.format.c_str(), doc.pages.size(),
                        doc.pages.size() == 1 ? "" : "s");
            for (size_t i = 0; i < doc.pages.size(); ++i) {
                const Page& page = doc.pages[i];
                std::printf("  page %zu: %u x %u, %s, %s\n", i + 1, page.width, page.height, doc.pageKinds[i].c_str(),
                            ResolutionText(page).c_str());
            }
            for (const std::string& note : doc.notes) std::printf("  note: %s\n", note.c_str());
        } catch (const ImageError& e) {
            std::fprintf(stderr, "vrx: %s: error: %s\n", file.c_str(), e.what());
            // The loop goes on with the remaining files, and a later success does not reset the
            // status.
            status = kExitInput;
        }
    }
    return status;
}

int RunSheet(const std::vector<std::string>& files, const std::string& output, unsigned height, uint64_t mostPixels) {
    std::vector<Page> tiles;
    for (const std::string& file : files) {
        try {
            // Only the first page is used, so there must be at least one. Scaled returns 24-bit
            // pages whatever the input depth, which lets the rows be copied straight into the
            // sheet.
            tiles.push_back(Scaled(ReadImageFile(file, mostPixels).pages.front(), height));
        } catch (const ImageError& e) {
            std::fprintf(stderr, "vrx: %s: error: %s\n", file.c_str(), e.what());
            // Unlike RunInfo, one unreadable file ends the command, and no sheet is written.
            return kExitInput;
        }
    }
    // One gap on the left, then each tile brings the gap to its right: tiles 100 and 200 wide give
    // 16 + 116 + 216 = 348.
    uint32_t width = kSheetGap;
    for (const Page& tile : tiles) width += tile.width + kSheetGap;
    Page sheet = Page::Blank(width, height + 2 * kSheetGap, 24, kSheetGround);
    uint32_t left = kSheetGap;
    for (const Page& tile : tiles) {
        // The tile starts one gap below the top edge, and `left` counts pixels of three bytes
        // each.
        for (uint32_t y = 0; y < tile.height; ++y)
            std::copy(tile.Row(y), tile.Row(y) + tile.rowBytes, sheet.Row(y + kSheetGap) + left * 3);
        left += tile.width + kSheetGap;
    }
    try {
        WriteImageFile(output, {sheet});
    } catch (const ImageError& e) {
        std::fprintf(stderr, "vrx: %s: error: %s\n", output.c_str(), e.what());
        return kExitOutput;
    }
    return kExitOk;
}

}  // namespace vrxtool
