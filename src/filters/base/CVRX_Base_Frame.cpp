// Page frame search of the contour analysis.
//
// The foreground here is every pixel that is dark or light but not
// saturated: the scanner's surround and a page's own edge shadow, not its
// paper or pure black.  The grid is scanned row by row for seeds; each
// outline traced is a page frame when its bounding box spans at least three
// quarters of the page's width plus height.  A frame narrows the working
// rectangle to its box less the margin, and the dark pixels on the new
// rectangle's edges are marked as detail so that the region stage sees the
// page's border as an edge.  Without a frame the rectangle is the page less
// the margin.  A margin that empties the rectangle leaves nothing to scan.
#include "filters/base/CVRX_Base.h"

#include <algorithm>

#include "filters/base/ContourTrace.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {

constexpr uint32_t kFramePerimeterFactor = 4;
constexpr uint64_t kFramePerimeterShare = 3;  // of width + height, against the factor
constexpr uint32_t kLowByte = 0xFF;
constexpr size_t kPairsPerChunk = size_t{1} << 20;  // 2^21 pixels of at most 255: no 32-bit wrap

// Count and gray-level sum of the flat-coded pixels of one row between
// columns left and right; two codes share a class-map byte.
VRX_PIXEL_LOOP
void AddFlatPixels(const uint8_t* classes, const uint8_t* gray, uint32_t left, uint32_t right, uint64_t& count,
                   uint64_t& sum) {
    uint64_t n = 0, s = 0;
    uint64_t x = left;
    if ((x & 1u) != 0 && x <= right) {
        const bool flat = ClassInRow(classes, static_cast<uint32_t>(x)) == kClassFlat;
        n += flat;
        s += flat ? gray[x] : 0;
        ++x;
    }
    const size_t firstPair = static_cast<size_t>(x / kClassesPerByte);
    const size_t pairs = x + 1 <= right ? static_cast<size_t>((right + 1 - x) / kClassesPerByte) : 0;
    // 32-bit sums over chunks short enough that they cannot wrap.
    for (size_t chunk = firstPair; chunk < firstPair + pairs; chunk += kPairsPerChunk) {
        const size_t end = std::min(firstPair + pairs, chunk + kPairsPerChunk);
        uint32_t chunkCount = 0, chunkSum = 0;
        for (size_t i = chunk; i < end; ++i) {
            const uint32_t even = uint32_t{(classes[i] >> kNibbleBits) == kClassFlat};
            const uint32_t odd = uint32_t{(classes[i] & kLowNibble) == kClassFlat};
            chunkCount += even + odd;
            chunkSum += even * gray[2 * i] + odd * gray[2 * i + 1];
        }
        n += chunkCount;
        s += chunkSum;
    }
    x += 2 * uint64_t{pairs};
    if (x <= right) {
        const bool flat = ClassInRow(classes, static_cast<uint32_t>(x)) == kClassFlat;
        n += flat;
        s += flat ? gray[x] : 0;
    }
    count += n;
    sum += s;
}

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
    if (r.left <= r.right)
        for (uint64_t y = r.top; y <= r.bottom; ++y) {
            const auto row = static_cast<uint32_t>(y);
            AddFlatPixels(ClassRow(row), RowAt(srcPixels, srcRowBytes, row), r.left, r.right, count, sum);
        }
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
