// Removing isolated marks from the selection maps.
//
// A marked pixel is dropped when at most `limit` of its eight neighbours
// and fewer than two of its four edge neighbours are marked.  Neighbours are
// read from the map as it was before any change, so the result does
// not depend on the visiting order.  A neighbour outside the page is the
// nearest pixel on the page (the pixel's own row or column), so a border
// pixel counts itself: a lone pixel on an edge has both counts 1, one in a
// corner counts 3 and 2 and always stays.
#pragma once

#include <cstdint>

#include "core/Result.h"
#include "filters/colorfilter/CFPage.h"

namespace vrx {

// Single-colour paths, on presetMap.  -1 when its two saved rows cannot be had.
Result RemoveSpecks(CFPage& page, uint16_t limit);

// Multi-range paths: each enabled range's bit of rangeMap on its own; a
// pixel left with no bit loses its preset too.  -1 when its two saved rows
// cannot be had.
Result RemoveSpecksMulti(CFPage& page, const PageRanges& ranges, uint16_t limit);

}  // namespace vrx
