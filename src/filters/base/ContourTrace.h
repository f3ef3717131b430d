// Outline tracing on the sampling grid of the contour analysis.
//
// Every traced point lies on the grid of spacing `step` that starts at the
// working rectangle's corner.  A trace starts at a seed that the row-by-row
// scan reached from the left and from above, so the first move is tried only
// east, south-east, south and south-west.  Each later step looks at the
// neighbours in turn from back-left of the incoming direction round to
// back-right, (d + 5), (d + 6), (d + 7), d, ..., (d + 3) modulo 8, and takes
// the first that lies in the rectangle and passes the stage's membership
// test; with none, it steps back to the previous point.  The trace ends when
// it is back at the seed.
//
// The rule is a function of the current point and incoming direction alone,
// so a trace that has not come back after as many steps as there are such
// states never will: it is then stopped and taken as traced.  Bound tests
// are exact comparisons in 64 bits, so no candidate beyond a page edge wraps
// round to a point inside it.
#pragma once

#include <cstdint>

#include "filters/base/CVRX_Base.h"

namespace vrx {

// Frame stage: dark or light, but neither pure black nor pure white.
bool IsFrameForeground(const CVRX_Base& base, uint32_t x, uint32_t y);
// Region stage: a detailed class code.
bool IsDetailedPoint(const CVRX_Base& base, uint32_t x, uint32_t y);

// One step of the tracing rule (the step operation of both stages).
void TraceStep(const CVRX_Base& base, TraceState& trace);

// The first move from the seed (x, y) inside `bounds`; false when none of the
// four candidates passes.  On success the trace stands at the new point with
// the box spanning the seed and that point.
bool FirstMove(const CVRX_Base& base, uint32_t x, uint32_t y, const ScanRect& bounds, uint32_t gridStep,
               TraceState& trace);

// Most steps a trace inside scanRect can take before it must have repeated
// a state: eight directions at every grid point.
uint64_t TraceStepBound(const CVRX_Base& base);

// Applies the step operation until the trace is back at (startX, startY),
// calling `reached(x, y)` for every point it stands on.  False when the
// bound stopped it.
template <typename Reached>
bool TraceBackToSeed(const CVRX_Base& base, uint32_t startX, uint32_t startY, TraceState& trace,
                     Reached&& reached) {
    const uint64_t bound = TraceStepBound(base);
    for (uint64_t steps = 0; trace.x != startX || trace.y != startY; ++steps) {
        if (steps == bound) return false;
        base.stepOps(base, trace);
        reached(trace.x, trace.y);
    }
    return true;
}

}  // namespace vrx
