// Row scan of a flag image under a mask and value test (see CLabelingFlag.h).
//
// Each column is stored at the output index, which advances only where the
// class changes, so the scan has no data-dependent branch.
#include "toolkit/labeling/CLabelingFlag.h"

namespace vrx {

CLabelingFlag::CLabelingFlag(uint32_t imageWidth, uint32_t imageHeight, uint32_t rowStride,
                             uint8_t testMask, uint8_t expectedValue, const uint8_t* firstRow)
    : CLabeling(imageWidth, imageHeight, rowStride, firstRow), mask(testMask), expected(expectedValue) {}

CLabelingFlag::~CLabelingFlag() = default;

bool CLabelingFlag::IsFlagged(const uint8_t* p, uint8_t testMask, uint8_t value) const {
    return (*p & testMask) == value;
}

uint32_t CLabelingFlag::ScanRow(const uint8_t* row, int32_t left, int32_t right, CRunList* runs) const {
    uint32_t* out = runs->edges.get();
    const auto classOf = [this](uint8_t b) { return (b & mask) == expected ? 1u : 0u; };
    if (left > right) {
        runs->firstValue = left < static_cast<int32_t>(width) ? classOf(row[left]) : 0u;
        out[0] = static_cast<uint32_t>(right + 1);
        runs->count = 1;
        return 1;
    }
    uint32_t previous = classOf(row[left]);
    runs->firstValue = previous;
    out[0] = static_cast<uint32_t>(left);
    uint32_t index = 1;
    for (int32_t c = left + 1; c <= right; ++c) {
        const uint32_t cls = classOf(row[c]);
        out[index] = static_cast<uint32_t>(c);
        index += cls ^ previous;
        previous = cls;
    }
    out[index++] = static_cast<uint32_t>(right + 1);
    runs->count = index;
    return index;
}

}  // namespace vrx
