// Page analysis base of the AAS and colour filters.
//
// The object holds the geometry and pixel addresses of the page in progress,
// the analysis parameters, and the work buffers of a two-step analysis of an
// 8-bit gray page.  ClassifyPixels gives every pixel a 4-bit class code from
// its gray-level statistics over 3x3, 5x5 and 7x7 windows.  The contour
// analysis then traces outlines on a coarse sampling grid: first of the
// foreground of dark or light, not saturated pixels, looking for a page frame
// that narrows the working rectangle; then of the detailed class codes, whose
// outlines become region records that a shape test keeps or discards and
// grouping labels by overlap.  The colour filter uses only the geometry.
//
// The analysis is offered as virtual operations in a fixed order (destructor,
// ClassifyPixels, ClearBorderClasses, FindPageFrame, ScanForFrame,
// StartFrameContour, TraceFrameContour, MarkFrameEdge, FindRegions,
// ScanForRegions, StartRegionContour, TraceRegionContour, CompactRegions,
// GroupRegions); derived filters replace only the destructor.  Every
// operation with a result returns kOk, kOutOfMemory when a work buffer cannot
// be had, or kInvalid for an invalid parameter.  Buffers held when an
// operation fails stay with the object until it is released or destroyed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PageView.h"
#include "core/Result.h"
#include "filters/base/ClassMap.h"
#include "filters/base/GrowableArray.h"
#include "filters/base/RegionRecord.h"
#include "filters/base/BaseParamBlock.h"
#include "platform/WorkBuffer.h"

namespace vrx {

// Working rectangle of the contour analysis, inclusive bounds.  It is empty
// when left > right or top > bottom.
struct ScanRect {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
};

// Tracing directions, y growing downward; a step moves by the grid spacing.
enum TraceDirection : uint32_t {
    kEast = 0,
    kSouthEast = 1,
    kSouth = 2,
    kSouthWest = 3,
    kWest = 4,
    kNorthWest = 5,
    kNorth = 6,
    kNorthEast = 7,
};
constexpr uint32_t kDirections = 8;

// State of one outline trace: the current point, the bounding box of the
// points visited so far and the direction of the last move.
struct TraceState {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t minX = 0;
    uint32_t minY = 0;
    uint32_t maxX = 0;
    uint32_t maxY = 0;
    uint32_t direction = kEast;
};

class CVRX_Base;

// Membership test of the tracing stage in progress.
using MembershipTest = bool (*)(const CVRX_Base& base, uint32_t x, uint32_t y);
// One tracing step from a state; one operation serves all eight incoming
// directions, which it reads from the state.
using StepOp = void (*)(const CVRX_Base& base, TraceState& trace);

class CVRX_Base {
public:
    CVRX_Base() = default;
    CVRX_Base(const CVRX_Base&) = delete;
    CVRX_Base& operator=(const CVRX_Base&) = delete;

    // Releases every work buffer and the region list still held.
    virtual ~CVRX_Base();

    // Class map of the source page (8-bit gray); ends with ClearBorderClasses.
    virtual Result ClassifyPixels();
    // Code 0 next to black or white runs at the four page edges.
    virtual void ClearBorderClasses();

    // Page frame: traces the foreground of dark or light, not saturated
    // pixels and narrows scanRect to a found frame, or to the page less the
    // frame margin.
    virtual Result FindPageFrame();
    virtual Result ScanForFrame();
    // From the seed (x, y): traces an outline if one starts there and hands
    // back in (x, y) where the scan goes on.
    virtual Result StartFrameContour(uint64_t& x, uint64_t& y, const ScanRect& bounds, uint32_t gridStep);
    virtual Result TraceFrameContour(uint32_t startX, uint32_t startY, TraceState& trace);
    virtual Result MarkFrameEdge();

    // Regions: traces the detailed class codes inside scanRect, keeps the
    // regions that pass the shape test in keptRegions and groups them.
    virtual Result FindRegions();
    virtual Result ScanForRegions();
    // From the seed (x, y): hands back in x where the scan of row y goes on.
    virtual Result StartRegionContour(uint64_t& x, uint32_t y, const ScanRect& bounds, uint32_t gridStep);
    virtual Result TraceRegionContour(uint32_t startX, uint32_t startY, TraceState& trace);
    virtual Result CompactRegions();
    virtual Result GroupRegions();

    // --- helpers for the owning filters ---

    // Stores the geometry and the two pixel addresses of the page in progress.
    void SetPage(const PageView& page, const uint8_t* src, uint8_t* dst);
    // Releases what one page's analysis leaves in the object (class map,
    // window tables, row arrays, region list, kept regions) and forgets the
    // kept count and the group labels; the extent arrays stay until the
    // object is destroyed or the next region scan.
    void ReleasePageBuffers();

    uint32_t regionCount() const { return regions.size(); }
    uint8_t ClassAt(uint32_t x, uint32_t y) const { return ClassInRow(ClassRow(y), x); }
    void SetClassAt(uint32_t x, uint32_t y, uint8_t code) { SetClassInRow(ClassRow(y), x, code); }
    uint8_t GrayAt(uint32_t x, uint32_t y) const { return RowAt(srcPixels, srcRowBytes, y)[x]; }
    uint8_t* ClassRow(uint32_t y) const { return RowAt(classMap.get(), classMapRowBytes, y); }

    // --- state; public so that the owning filters and tests can read every stage ---
    BaseParamBlock baseParams;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t srcRowBytes = 0;
    size_t dstRowBytes = 0;
    uint16_t srcBitCount = 0;
    uint16_t dstBitCount = 0;
    uint32_t resolution = 0;
    const uint8_t* srcPixels = nullptr;
    uint8_t* dstPixels = nullptr;
    WorkBuffer<uint8_t> classMap;
    uint32_t classMapRowBytes = 0;
    WorkBuffer<uint16_t> sumTable;     // column sums of gray levels of the three windows (ClassifyPixels)
    WorkBuffer<uint32_t> squareTable;  // the same for squared gray levels
    WorkBuffer<uint32_t> dev3;         // N * sum of squares - sum^2 of the current row's windows
    WorkBuffer<uint32_t> dev5;
    WorkBuffer<uint32_t> dev7;
    WorkBuffer<uint32_t> sum3;         // gray-level sums of the same windows
    WorkBuffer<uint32_t> sum5;
    WorkBuffer<uint32_t> sum7;
    const uint32_t* activeDev = nullptr;  // the deviations of the selected window; owns nothing
    ScanRect scanRect;
    StepOp stepOps = nullptr;
    MembershipTest inRegion = nullptr;
    uint32_t step = 0;               // grid spacing of the tracing stage in progress
    uint32_t perimeterFactor = 0;    // weight of an outline's box in the frame test
    uint64_t perimeterLimit = 0;     // 3 * (width + height)
    uint8_t frameFound = 0;
    WorkBuffer<uint32_t> rowLeft;    // per sampled row: extent of the outline being traced
    WorkBuffer<uint32_t> rowRight;
    WorkBuffer<uint32_t> colTop;     // per sampled column
    WorkBuffer<uint32_t> colBottom;
    RegionList regions;              // every traced outline, kept or not, in tracing order
    uint32_t keptCount = 0;
    WorkBuffer<RegionRecord> keptRegions;  // copies of the kept records, in tracing order
    uint32_t nextGroupLabel = 0;     // one more than the highest group label handed out
};

}  // namespace vrx
