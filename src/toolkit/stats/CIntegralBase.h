// Rolling summed-area table over the rows of one square window.
//
// The variance filters need, for every pixel, the sum of a function of the
// gray values in a (2r+1) x (2r+1) window.  Instead of a whole page of sums
// the table holds only an origin row plus the window's 2r+1 rows; moving the
// window down one page row rotates the row pointers and computes one new row.
// A window sum is then four table reads:
//     rows[b][d] - rows[a][d] - rows[b][c] + rows[a][c]
// over window rows a..b-1 and table columns c..d-1 (0 <= a < b <= window).
// All cell arithmetic is unsigned 32-bit, so the differences stay exact as
// long as the true window sum fits in 32 bits.  Before the running sums could
// pass the 32-bit limit the table is rebuilt from the current window.
//
// Table column 0 is a zero column; columns 1..width+2r hold the sums over the
// replicated row of width + 2r pixels (see CReplicateBorder).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WorkBuffer.h"

namespace vrx {

class CIntegralBase {
public:
    // Allocates the table and fills it with 0xFF bytes; when an allocation
    // fails the table stays absent and Rows() returns null.
    CIntegralBase(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                  uint32_t windowRadius);
    CIntegralBase(const CIntegralBase&) = delete;
    CIntegralBase& operator=(const CIntegralBase&) = delete;

    virtual ~CIntegralBase();
    // The table rows in their current order (tableRows pointers of
    // tableWidth cells each); null when the table could not be allocated.
    virtual uint32_t** Rows();
    virtual uint32_t TableWidth() const;
    virtual uint32_t TableRows() const;
    // sourceRows: `window` byte rows, top to bottom, each starting `radius`
    // pixels left of the page and holding width + 2 * radius pixels.
    // Neither may be called while Rows() is null.
    virtual void Build(const uint8_t* const* sourceRows) = 0;
    // After the window moved down one row: one new row, or a rebuild when
    // the running sums come near the 32-bit limit.
    virtual void Slide(const uint8_t* const* sourceRows) = 0;

protected:
    uint32_t width;
    uint32_t height;
    size_t stride;           // kept for the owner; the table does not use it
    uint32_t tableWidth;     // width + 2 * radius + 1
    uint32_t tableRows;      // 2 * radius + 2: origin row plus window rows
    uint32_t tableRowBytes;  // 4 * tableWidth
    uint32_t window;         // 2 * radius + 1
    uint32_t radius;
    WorkBuffer<uint32_t> data;   // tableWidth * tableRows cells
    WorkBuffer<uint32_t*> rows;  // tableRows pointers into data
};

}  // namespace vrx
