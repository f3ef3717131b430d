// Speck removal on a copy of the map (see CFSpecks.h).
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

// Calls visit(neighbourhood, index) for every pixel whose map byte is not
// 0, with the neighbourhood read from `copy`.
template <typename Visit>
void EachMarked(const CFPage& page, const uint8_t* map, const uint8_t* copy, Visit&& visit) {
    const uint32_t w = page.width;
    for (uint32_t y = 0; y < page.height; ++y) {
        const uint32_t up = y == 0 ? 0 : y - 1;
        const uint32_t down = y + 1 == page.height ? y : y + 1;
        Neighbourhood n{copy + page.PlaneIndex(0, up), copy + page.PlaneIndex(0, y),
                        copy + page.PlaneIndex(0, down), 0, 0, 0};
        const size_t rowStart = page.PlaneIndex(0, y);
        EachMark(map, rowStart, rowStart + w, [&](size_t i) {
            const uint32_t x = static_cast<uint32_t>(i - rowStart);
            n.x = x;
            n.left = x == 0 ? 0 : x - 1;
            n.right = x + 1 == w ? x : x + 1;
            visit(n, i);
        });
    }
}

bool CopyOf(const CFPage& page, const uint8_t* map, WorkBuffer<uint8_t>& copy) {
    if (!copy.Allocate(page.PixelCount())) return false;
    std::memcpy(copy.get(), map, page.PixelCount());
    return true;
}

constexpr uint8_t kAnyMark = 0xFF;

}  // namespace

Result RemoveSpecks(CFPage& page, uint16_t limit) {
    WorkBuffer<uint8_t> copy;
    if (!CopyOf(page, page.presetMap, copy)) return kOutOfMemory;
    EachMarked(page, page.presetMap, copy.get(), [&](const Neighbourhood& n, size_t i) {
        if (IsSpeck(n, kAnyMark, limit)) page.presetMap[i] = 0;
    });
    return kOk;
}

Result RemoveSpecksMulti(CFPage& page, const PageRanges& ranges, uint16_t limit) {
    WorkBuffer<uint8_t> copy;
    if (!CopyOf(page, page.rangeMap, copy)) return kOutOfMemory;
    EachMarked(page, page.rangeMap, copy.get(), [&](const Neighbourhood& n, size_t i) {
        uint8_t mask = page.rangeMap[i];
        for (uint32_t k = 0; k < kHueRanges; ++k) {
            const uint8_t bit = static_cast<uint8_t>(1u << k);
            if (ranges.enabled[k] && (mask & bit) != 0 && IsSpeck(n, bit, limit)) mask &= static_cast<uint8_t>(~bit);
        }
        page.rangeMap[i] = mask;
        if (mask == 0) page.presetMap[i] = 0;
    });
    return kOk;
}

}  // namespace vrx
