// Rolling summed-area table: allocation and accessors (see CIntegralBase.h).
#include "toolkit/stats/CIntegralBase.h"

#include <cstring>

namespace vrx {

namespace {
constexpr uint32_t kOriginRows = 1;   // the all-zero row above the window
constexpr uint32_t kZeroColumns = 1;  // the all-zero column left of the row
constexpr int kUnsetCellByte = 0xFF;  // cells before the first Build
}  // namespace

CIntegralBase::CIntegralBase(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                             uint32_t windowRadius)
    : width(pageWidth),
      height(pageHeight),
      stride(rowStride),
      tableWidth(pageWidth + 2 * windowRadius + kZeroColumns),
      tableRows(2 * windowRadius + 1 + kOriginRows),
      tableRowBytes(4 * tableWidth),
      window(2 * windowRadius + 1),
      radius(windowRadius) {
    const size_t cells = static_cast<size_t>(tableWidth) * tableRows;
    if (!data.Allocate(cells) || !rows.Allocate(tableRows)) {
        data.Reset();
        rows.Reset();
        return;
    }
    std::memset(data.get(), kUnsetCellByte, cells * sizeof(uint32_t));
    for (uint32_t i = 0; i < tableRows; ++i) rows[i] = data.get() + static_cast<size_t>(i) * tableWidth;
}

CIntegralBase::~CIntegralBase() = default;

uint32_t** CIntegralBase::Rows() { return data && rows ? rows.get() : nullptr; }

uint32_t CIntegralBase::TableWidth() const { return tableWidth; }

uint32_t CIntegralBase::TableRows() const { return tableRows; }

}  // namespace vrx
