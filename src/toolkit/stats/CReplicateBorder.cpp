// Window of border-replicated page rows (see CReplicateBorder.h).
#include "toolkit/stats/CReplicateBorder.h"

#include <algorithm>
#include <cstring>

#include "core/PageView.h"

namespace vrx {

// Holds a sliding window of edge-extended page rows: construction allocates it and loads the rows
// around page row 0, Advance recycles one row buffer per step, and GetRows hands out pointers into
// it. Advance overwrites one row and reorders the rest, so pointers must be fetched again after
// it. A failed allocation releases both buffers, which IsReady then reports.
CReplicateBorder::CReplicateBorder(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                                   uint32_t borderWidth, const uint8_t* firstRow)
    : width(pageWidth),
      height(pageHeight),
      stride(rowStride),
      paddedWidth(pageWidth + 2 * borderWidth),
      windowRows(2 * borderWidth + 1),
      border(borderWidth),
      next(0),
      source(firstRow) {
    if (!buffer.Allocate(static_cast<size_t>(windowRows) * paddedWidth) || !rows.Allocate(windowRows)) {
        buffer.Reset();
        rows.Reset();
        return;
    }
    for (uint32_t i = 0; i < windowRows; ++i) rows[i] = buffer.get() + static_cast<size_t>(i) * paddedWidth;
    Fill();
}

CReplicateBorder::~CReplicateBorder() = default;

bool CReplicateBorder::IsReady() const {
    return buffer && rows && source != nullptr && width != 0 && height != 0;
}

void CReplicateBorder::ReplicateRow(int64_t y, uint8_t* destination) const {
    // Signed y keeps rows above the page negative: with height 100, -3 reads row 0 and 102 reads
    // row 99.
    const int64_t limited = std::clamp<int64_t>(y, 0, int64_t{height} - 1);
    const uint8_t* row = RowAt(source, stride, static_cast<uint32_t>(limited));
    std::memset(destination, row[0], border);
    std::memcpy(destination + border, row, width);
    std::memset(destination + border + width, row[width - 1], border);
}

void CReplicateBorder::Fill() {
    if (!IsReady()) return;
    for (uint32_t i = 0; i < windowRows; ++i)
        ReplicateRow(int64_t{next} - border + i, rows[i]);
    ++next;
}

void CReplicateBorder::Advance() {
    if (!IsReady()) return;
    // The top row's storage becomes the new bottom row.
    std::rotate(rows.get(), rows.get() + 1, rows.get() + windowRows);
    // With border 2, Fill loaded rows -2 to 2 and left next at 1, so the first Advance loads row
    // 3.
    ReplicateRow(int64_t{border} + next, rows[windowRows - 1]);
    ++next;
}

void CReplicateBorder::GetRows(const uint8_t** out, uint32_t r) const {
    if (!IsReady() || r > border) return;
    // With border 5 and r = 2, out gets window rows 3 to 7, each moved 3 bytes right.
    for (uint32_t i = 0; i < 2 * r + 1; ++i) out[i] = rows[border - r + i] + (border - r);
}

}  // namespace vrx
