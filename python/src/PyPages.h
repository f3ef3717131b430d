// Pages between numpy and the filters: a C-contiguous uint8 array of shape
// (H, W) is an 8-bit page and (H, W, 3) a 24-bit page with red first; a
// 1-bit result comes back packed, shape (H, ⌈W / 8⌉), in the library's
// layout (bit 1 white, leftmost pixel in the most significant bit).  The
// Python layer checks dtype, shape and strides before anything here runs.
#pragma once

#include <pybind11/numpy.h>

#include "Page.h"

namespace tqvrxpy {

namespace py = pybind11;

vrxtool::Page PageFromArray(const py::array_t<uint8_t, py::array::c_style>& array);
py::array ArrayFromPage(const vrxtool::Page& page);

}  // namespace tqvrxpy
