// Abstract page filter: a page geometry and one page operation.
//
// The operation of slot 1 is what the concrete filter does to a whole page
// (CFilterVarianceFlag: flag by local mean; CFilterVarianceBin: binarize).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrx {

class vFilter {
public:
    vFilter(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride)
        : width(pageWidth), height(pageHeight), stride(rowStride) {}
    virtual ~vFilter() = default;

    // Runs the filter over the page; false when a work buffer cannot be had.
    virtual bool Apply(const uint8_t* source, uint8_t* output) const = 0;

protected:
    uint32_t width;   // pixels
    uint32_t height;  // rows
    size_t stride;    // bytes per source row
};

}  // namespace vrx
