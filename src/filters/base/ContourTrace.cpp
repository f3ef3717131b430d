// The tracing step, the first move from a seed and the membership tests.
#include "filters/base/ContourTrace.h"

#include <algorithm>

#include "core/PixelLimits.h"

namespace vrx {

namespace {

constexpr uint32_t kLowByte = 0xFF;

bool Inside(int64_t x, int64_t y, const ScanRect& r) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void Include(TraceState& t, uint32_t x, uint32_t y) {
    t.minX = std::min(t.minX, x);
    t.maxX = std::max(t.maxX, x);
    t.minY = std::min(t.minY, y);
    t.maxY = std::max(t.maxY, y);
}

// The candidate one grid step from (x, y) in direction d, if it lies in `r`
// and passes the membership test.
bool Accepts(const CVRX_Base& base, const ScanRect& r, uint32_t x, uint32_t y, uint32_t d, uint32_t gridStep,
             uint32_t& nx, uint32_t& ny) {
    // In signed 64 bits a south-west move from x = 2 with a grid step of 4 gives -2, which Inside
    // refuses.
    const int64_t cx = int64_t{x} + trace_detail::kMoveX[d] * gridStep;
    const int64_t cy = int64_t{y} + trace_detail::kMoveY[d] * gridStep;
    if (!Inside(cx, cy, r)) return false;
    nx = static_cast<uint32_t>(cx);
    ny = static_cast<uint32_t>(cy);
    return base.inRegion(base, nx, ny);
}

}  // namespace

bool IsFrameForeground(const CVRX_Base& base, uint32_t x, uint32_t y) {
    const uint32_t g = base.GrayAt(x, y);
    // Only the low byte of a limit counts: 0x140 compares as 0x40.
    const uint32_t dark = base.baseParams.darkLimit & kLowByte;
    const uint32_t light = base.baseParams.lightLimit & kLowByte;
    return (g >= kBlack + 1 && g <= dark) || (g >= light && g <= kWhite - 1);
}

bool IsDetailedPoint(const CVRX_Base& base, uint32_t x, uint32_t y) {
    // TraceBackToSeed recognises this function by its address and runs its own copy of the
    // comparison, so the two must change together.
    return base.ClassAt(x, y) >= kClassFirstDetailed;
}

void TraceStep(const CVRX_Base& base, TraceState& t) {
    trace_detail::Step(base, t, [&base](uint32_t x, uint32_t y) { return base.inRegion(base, x, y); });
}

bool FirstMove(const CVRX_Base& base, uint32_t x, uint32_t y, const ScanRect& bounds, uint32_t gridStep,
               TraceState& t) {
    t = TraceState{x, y, x, y, x, y, kEast};
    // The first accepted direction wins and decides where the next step starts looking: after
    // south-east (1) that is (1 + 5) % 8 = 6, north.
    for (uint32_t d : {kEast, kSouthEast, kSouth, kSouthWest}) {
        uint32_t nx = 0, ny = 0;
        if (Accepts(base, bounds, x, y, d, gridStep, nx, ny)) {
            t.x = nx;
            t.y = ny;
            t.direction = d;
            Include(t, nx, ny);
            return true;
        }
    }
    // The trace still stands on the seed, its box that one point.
    return false;
}

uint64_t TraceStepBound(const CVRX_Base& base) {
    const ScanRect& r = base.scanRect;
    // A zero step would divide by zero below. With a bound of 0, StepBackToSeed returns false
    // before any step unless the trace is already at the seed.
    if (r.left > r.right || r.top > r.bottom || base.step == 0) return 0;
    // Both edges count: 0 to 100 at step 4 gives 100 / 4 + 1 = 26 columns.
    const uint64_t columns = (r.right - r.left) / base.step + 1;
    const uint64_t rows = (r.bottom - r.top) / base.step + 1;
    return columns * rows * kDirections;
}

}  // namespace vrx
