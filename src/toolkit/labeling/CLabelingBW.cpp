// Row scan of a 1-bit image (see CLabelingBW.h): the row bytes are the class
// bytes themselves (bit 1 = class 0), cut into runs by ScanBitRow.
#include "toolkit/labeling/CLabelingBW.h"

#include "toolkit/labeling/BitRowScan.h"
#include "toolkit/labeling/RowChangeWriter.h"

namespace vrx {

CLabelingBW::~CLabelingBW() = default;

uint32_t CLabelingBW::ScanRow(const uint8_t* row, int32_t left, int32_t right, CRunList* runs) const {
    if (left > right) {
        // Not a valid area; only the end marker is recorded.
        RowChangeWriter writer(runs->edges.get());
        runs->firstValue = left < static_cast<int32_t>(width) ? ClassOfColumn(row, left) : 0u;
        return runs->count = writer.Finish(static_cast<uint32_t>(right + 1));
    }
    return runs->count = ScanBitRow(row, left, right, runs->edges.get(), &runs->firstValue);
}

}  // namespace vrx
