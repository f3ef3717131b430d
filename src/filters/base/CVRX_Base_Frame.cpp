// Page frame search of the contour analysis.
//
// The foreground here is every pixel that is dark or light but not
// saturated: the scanner's surround and a page's own edge shadow, not its
// paper or pure black.  The grid is scanned row by row for seeds; each
// outline traced is a page frame when its bounding box spans at least three
// quarters of the page's width plus height.  A frame narrows the working
// rectangle to its box less the margin, and the dark pixels on the new
// rectangle's edges are marked as detail so that the region stage sees the
// page's border as an edge; the flat pixels' mean that decides it is summed
// a row piece at a time in a vectorised loop.  Without a frame the rectangle is the page less
// the margin.  A margin that empties the rectangle leaves nothing to scan.
#include "filters/base/CVRX_Base.h"

#include <algorithm>

#include "filters/base/ClassPieces.h"
#include "filters/base/ContourTrace.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {

constexpr uint32_t kFramePerimeterFactor = 4;
constexpr uint64_t kFramePerimeterShare = 3;  // of width + height, against the factor
constexpr uint32_t kLowByte = 0xFF;

// The margin limited to 0 .. `largest`.
uint32_t MarginWithin(int16_t margin, uint32_t largest) {
    if (margin <= 0) return 0;
    return std::min<uint32_t>(static_cast<uint32_t>(margin), largest);
}

}  // namespace

Result CVRX_Base::FindPageFrame() {
    scanRect = ScanRect{0, 0, width - 1, height - 1};
    step = uint32_t{baseParams.frameSkip} + 1;
    inRegion = IsFrameForeground;
    stepOps = TraceStep;
    perimeterFactor = kFramePerimeterFactor;
    perimeterLimit = kFramePerimeterShare * (uint64_t{width} + height);
    frameFound = 0;
    return ScanForFrame();
}

Result CVRX_Base::ScanForFrame() {
    const ScanRect r = scanRect;
    const uint32_t s = step;
    // An outline traced hands back where the scan goes on, possibly on a
    // row below the rectangle: then the scan ends.
    for (uint64_t y = r.top; y <= r.bottom; y += s) {
        for (uint64_t x = r.left; x <= r.right && y <= r.bottom;) {
            if (!inRegion(*this, static_cast<uint32_t>(x), static_cast<uint32_t>(y))) {
                x += s;
                continue;
            }
            const Result traced = StartFrameContour(x, y, r, s);
            if (traced != kOk) return traced;
            if (frameFound != 0) return MarkFrameEdge();
        }
    }
    const uint32_t mx = MarginWithin(baseParams.frameMargin, width - 1);
    const uint32_t my = MarginWithin(baseParams.frameMargin, height - 1);
    scanRect = ScanRect{mx, my, width - 1 - mx, height - 1 - my};
    return kOk;
}

Result CVRX_Base::StartFrameContour(uint64_t& x, uint64_t& y, const ScanRect& bounds, uint32_t gridStep) {
    TraceState trace;
    if (!FirstMove(*this, static_cast<uint32_t>(x), static_cast<uint32_t>(y), bounds, gridStep, trace)) {
        x += gridStep;
        return kOk;
    }
    const Result traced = TraceFrameContour(static_cast<uint32_t>(x), static_cast<uint32_t>(y), trace);
    if (traced != kOk || frameFound != 0) return traced;
    // Go on to the right of and below the outline just traced.
    x = uint64_t{trace.maxX} + gridStep;
    y = uint64_t{trace.maxY} + gridStep;
    return kOk;
}

Result CVRX_Base::TraceFrameContour(uint32_t startX, uint32_t startY, TraceState& trace) {
    TraceBackToSeed(*this, startX, startY, trace, [](uint32_t, uint32_t) {});
    const uint64_t boxWidth = uint64_t{trace.maxX} - trace.minX + 1;
    const uint64_t boxHeight = uint64_t{trace.maxY} - trace.minY + 1;
    if (perimeterLimit > perimeterFactor * (boxWidth + boxHeight)) return kOk;
    frameFound = 1;
    const uint32_t mx = MarginWithin(baseParams.frameMargin, trace.maxX - trace.minX);
    const uint32_t my = MarginWithin(baseParams.frameMargin, trace.maxY - trace.minY);
    scanRect = ScanRect{trace.minX + mx, trace.minY + my, trace.maxX - mx, trace.maxY - my};
    return kOk;
}

Result CVRX_Base::MarkFrameEdge() {
    if (frameFound == 0) return kOk;
    const ScanRect r = scanRect;
    uint64_t count = 0;
    uint64_t sum = 0;
    if (r.left <= r.right && r.top <= r.bottom)
        ForEachClassPiece(*this, r, [&](uint32_t y, uint32_t start, uint32_t from, uint32_t n, const uint8_t* codes) {
            PieceSums flat;
            RunPixelLoop<CodeSums>(RowAt(srcPixels, srcRowBytes, y) + start + from, codes + from, n, kClassFlat,
                                   kClassFlat, flat);
            count += flat.pixels;
            sum += flat.levels;
            return true;
        });
    if (count == 0 || sum == 0) return kOk;
    const auto mean = static_cast<uint8_t>(sum / count);
    const uint32_t darkLevel = baseParams.frameDarkLevel & kLowByte;
    if (darkLevel >= mean) return kOk;

    const auto markIfDark = [&](uint32_t x, uint32_t y) {
        if (GrayAt(x, y) <= darkLevel) SetClassAt(x, y, kClassFrameEdge);
    };
    for (uint32_t y : {r.top, r.bottom})
        for (uint64_t x = r.left; x <= r.right; ++x) markIfDark(static_cast<uint32_t>(x), y);
    for (uint32_t x : {r.left, r.right})
        for (uint64_t y = r.top; y <= r.bottom; ++y) markIfDark(x, static_cast<uint32_t>(y));
    return kOk;
}

}  // namespace vrx
