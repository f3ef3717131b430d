// Window of page rows extended by border replication.
//
// Window statistics near the page border need pixels outside the page.  This
// class keeps 2b+1 rows of width + 2b bytes: row y of the page (y limited to
// the page) with its first pixel copied b times to the left and its last
// pixel b times to the right.  Rows above the page repeat row 0 and rows
// below repeat the last row.  Moving the window down one row rotates the row
// pointers and copies one new row, so a pass over the page copies every page
// row once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WorkBuffer.h"

namespace vrx {

class CReplicateBorder {
public:
    // Allocates the window and fills it centred on row 0.
    CReplicateBorder(uint32_t pageWidth, uint32_t pageHeight, size_t rowStride,
                     uint32_t borderWidth, const uint8_t* firstRow);
    CReplicateBorder(const CReplicateBorder&) = delete;
    CReplicateBorder& operator=(const CReplicateBorder&) = delete;
    virtual ~CReplicateBorder();

    // True when every buffer was allocated; Fill, Advance and GetRows do
    // nothing otherwise.
    bool IsReady() const;
    // Loads rows next - border .. next + border; next += 1.
    void Fill();
    // Moves the window down one row (loads row border + next; next += 1).
    void Advance();
    // Writes the 2r + 1 central window rows to out, each starting r pixels
    // left of the page's first pixel (r <= border).
    void GetRows(const uint8_t** out, uint32_t r) const;

private:
    // Copies source row y (limited to the page) with b replicas each side.
    void ReplicateRow(int64_t y, uint8_t* destination) const;

    uint32_t width;
    uint32_t height;
    size_t stride;         // bytes per source row
    uint32_t paddedWidth;  // width + 2 * border
    uint32_t windowRows;   // 2 * border + 1
    uint32_t border;
    uint32_t next;         // the next Advance loads row border + next
    const uint8_t* source;                  // page row 0; not owned
    WorkBuffer<uint8_t> buffer;             // windowRows * paddedWidth bytes
    WorkBuffer<uint8_t*> rows;              // window rows, top to bottom, rotating
};

}  // namespace vrx
