// Speck removal on the map as it was before any change (see CFSpecks.h).
#include "filters/colorfilter/CFSpecks.h"

#include <cstring>

#include "filters/colorfilter/CFMarks.h"
#include "platform/WorkBuffer.h"

namespace vrx {

namespace {

constexpr uint32_t kMostEdgeNeighbours = 1;  // a speck has fewer than two

// Rows above and below, columns left and right of a pixel, with the page's
// border standing in for what lies outside.
struct Neighbourhood {
    const uint8_t* above;
    const uint8_t* row;
    const uint8_t* below;
    uint32_t left, x, right;
};

// True when the pixel's marks of `bits` form a speck under `limit`.
inline bool IsSpeck(const Neighbourhood& n, uint8_t bits, uint16_t limit) {
    auto on = [bits](const uint8_t* r, uint32_t x) -> uint32_t { return (r[x] & bits) != 0 ? 1u : 0u; };
    const uint32_t edge = on(n.above, n.x) + on(n.row, n.left) + on(n.row, n.right) + on(n.below, n.x);
    if (edge > kMostEdgeNeighbours) return false;
    const uint32_t corners =
        on(n.above, n.left) + on(n.above, n.right) + on(n.below, n.left) + on(n.below, n.right);
    return edge + corners <= limit;
}

// Calls visit(neighbourhood, index) in row order for every pixel whose map
// byte is not 0; visit may change that byte.  The neighbourhood holds the
// map as it was before any change: a row without marks is never changed and
// is read in place, a row with marks is saved before its first change and
// read from there, for its own pixels and as the row above the next; the
// row below is not reached yet.  Two saved rows thus stand in for a copy of
// the page.  -1 when they cannot be had.
template <typename Visit>
Result EachMarked(const CFPage& page, uint8_t* map, Visit&& visit) {
    const uint32_t w = page.width;
    WorkBuffer<uint8_t> saved;
    if (!saved.Allocate(2 * static_cast<size_t>(w))) return kOutOfMemory;
    uint8_t* const savedRows[2] = {saved.get(), saved.get() + w};
    const uint8_t* above = nullptr;
    for (uint32_t y = 0; y < page.height; ++y) {
        const size_t rowStart = page.PlaneIndex(0, y);
        const bool marked = AnyMark(map, rowStart, rowStart + w);
        const uint8_t* row = map + rowStart;
        if (marked) {
            std::memcpy(savedRows[y % 2], row, w);
            row = savedRows[y % 2];
        }
        Neighbourhood n{y == 0 ? row : above, row, y + 1 == page.height ? row : map + rowStart + w, 0, 0, 0};
        above = row;
        if (!marked) continue;
        EachMark(map, rowStart, rowStart + w, [&](size_t i) {
            const uint32_t x = static_cast<uint32_t>(i - rowStart);
            n.x = x;
            n.left = x == 0 ? 0 : x - 1;
            n.right = x + 1 == w ? x : x + 1;
            visit(n, i);
        });
    }
    return kOk;
}

constexpr uint8_t kAnyMark = 0xFF;

}  // namespace

Result RemoveSpecks(CFPage& page, uint16_t limit) {
    return EachMarked(page, page.presetMap, [&](const Neighbourhood& n, size_t i) {
        if (IsSpeck(n, kAnyMark, limit)) page.presetMap[i] = 0;
    });
}

Result RemoveSpecksMulti(CFPage& page, const PageRanges& ranges, uint16_t limit) {
    return EachMarked(page, page.rangeMap, [&](const Neighbourhood& n, size_t i) {
        uint8_t mask = page.rangeMap[i];
        for (uint32_t k = 0; k < kHueRanges; ++k) {
            const uint8_t bit = static_cast<uint8_t>(1u << k);
            if (ranges.enabled[k] && (mask & bit) != 0 && IsSpeck(n, bit, limit)) mask &= static_cast<uint8_t>(~bit);
        }
        page.rangeMap[i] = mask;
        if (mask == 0) page.presetMap[i] = 0;
    });
}

}  // namespace vrx
