// Copies rows both ways; the filters work on their own packed copy, so the
// caller's array is never written (the HD binarization levels its source in
// place).
#include "PyPages.h"

#include <cstring>

namespace tqvrxpy {

namespace {
constexpr uint16_t kGrayBits = 8;
constexpr uint16_t kColourBits = 24;
constexpr py::ssize_t kColourChannels = 3;
}  // namespace

vrxtool::Page PageFromArray(const py::array_t<uint8_t, py::array::c_style>& array) {
    const bool colour = array.ndim() == 3;
    vrxtool::Page page = vrxtool::Page::Blank(static_cast<uint32_t>(array.shape(1)),
                                              static_cast<uint32_t>(array.shape(0)),
                                              colour ? kColourBits : kGrayBits);
    if (!page.pixels.empty()) std::memcpy(page.pixels.data(), array.data(), page.pixels.size());
    return page;
}

py::array ArrayFromPage(const vrxtool::Page& page) {
    const auto height = static_cast<py::ssize_t>(page.height);
    py::array_t<uint8_t> out;
    if (page.bitCount == kColourBits)
        out = py::array_t<uint8_t>({height, static_cast<py::ssize_t>(page.width), kColourChannels});
    else if (page.bitCount == kGrayBits)
        out = py::array_t<uint8_t>({height, static_cast<py::ssize_t>(page.width)});
    else
        out = py::array_t<uint8_t>({height, static_cast<py::ssize_t>(page.rowBytes)});
    // Rows of a result page are packed (Page::Blank), as the array's are.
    if (!page.pixels.empty()) std::memcpy(out.mutable_data(), page.pixels.data(), page.pixels.size());
    return std::move(out);
}

}  // namespace tqvrxpy
