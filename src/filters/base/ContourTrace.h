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
// The trace runs the rule and the stage's membership test inline when they
// are the stage's own: instead of a call through two operation pointers for
// every candidate and a branch on each answer, all eight neighbours are
// tested at once and the turn taken is found in the mask of answers.
//
// The rule is a function of the current point and incoming direction alone,
// so a trace that has not come back after as many steps as there are such
// states never will: it is then stopped and taken as traced.  Bound tests
// are exact comparisons in 64 bits, so no candidate beyond a page edge wraps
// round to a point inside it.
#pragma once

#include <cstdint>

#include "core/BitScan.h"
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

namespace trace_detail {

// Unit moves of the eight directions, y growing downward.
constexpr int64_t kMoveX[kDirections] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int64_t kMoveY[kDirections] = {0, 1, 1, 1, 0, -1, -1, -1};
// Turns tried after an incoming direction, relative to it.
constexpr uint32_t kTurns[] = {5, 6, 7, 0, 1, 2, 3};
constexpr uint32_t kBackward = 4;

// The trace moves to the accepted point (nx, ny) in direction d; the box
// grows to include it.
inline void MoveTo(TraceState& t, uint32_t nx, uint32_t ny, uint32_t d) {
    t.x = nx;
    t.y = ny;
    t.direction = d;
    t.minX = nx < t.minX ? nx : t.minX;
    t.maxX = nx > t.maxX ? nx : t.maxX;
    t.minY = ny < t.minY ? ny : t.minY;
    t.maxY = ny > t.maxY ? ny : t.maxY;
}

// A dead end: back to the previous point, untested; the box is unchanged.
inline void StepBack(TraceState& t, int64_t s) {
    const uint32_t back = (t.direction + kBackward) % kDirections;
    t.x = static_cast<uint32_t>(int64_t{t.x} + kMoveX[back] * s);
    t.y = static_cast<uint32_t>(int64_t{t.y} + kMoveY[back] * s);
    t.direction = back;
}

// The tracing rule with the membership test `member(x, y)`.
template <typename Member>
inline void Step(const CVRX_Base& base, TraceState& t, Member&& member) {
    const ScanRect& r = base.scanRect;
    const int64_t s = base.step;
    for (uint32_t turn : kTurns) {
        const uint32_t d = (t.direction + turn) % kDirections;
        const int64_t cx = int64_t{t.x} + kMoveX[d] * s;
        const int64_t cy = int64_t{t.y} + kMoveY[d] * s;
        if (cx < r.left || cx > r.right || cy < r.top || cy > r.bottom) continue;
        const auto nx = static_cast<uint32_t>(cx);
        const auto ny = static_cast<uint32_t>(cy);
        if (!member(nx, ny)) continue;
        MoveTo(t, nx, ny, d);
        return;
    }
    StepBack(t, s);
}

// The same rule for a membership test that is cheap and safe at any point
// of scanRect: all eight neighbours are tested at once (one outside the
// rectangle tests the current point instead and is refused), and the first
// accepted turn is found in the mask of answers, so that the step takes no
// branch on them.
template <typename Member>
inline void StepAllAround(const CVRX_Base& base, TraceState& t, Member&& member) {
    const ScanRect& r = base.scanRect;
    const int64_t s = base.step;
    const int64_t x = t.x, y = t.y;
    const bool inX[3] = {x - s >= r.left, true, x + s <= r.right};  // by dx + 1
    const bool inY[3] = {y - s >= r.top, true, y + s <= r.bottom};  // by dy + 1
    uint32_t accepted = 0;
    for (uint32_t d = 0; d < kDirections; ++d) {
        const bool in = inX[kMoveX[d] + 1] & inY[kMoveY[d] + 1];
        const auto nx = static_cast<uint32_t>(in ? x + kMoveX[d] * s : x);
        const auto ny = static_cast<uint32_t>(in ? y + kMoveY[d] * s : y);
        accepted |= static_cast<uint32_t>(in & member(nx, ny)) << d;
    }
    // Bit k of `ordered` answers for the turn (incoming + 5 + k), the order
    // in which the rule tries them; the backward direction (k = 7) is left out.
    const uint32_t first = (t.direction + kTurns[0]) % kDirections;
    const uint32_t both = accepted | accepted << kDirections;
    const uint32_t ordered = (both >> first) & ((1u << (kDirections - 1)) - 1);
    if (ordered == 0) {
        StepBack(t, s);
        return;
    }
    const uint32_t d = (first + TrailingZeros(ordered)) % kDirections;
    MoveTo(t, static_cast<uint32_t>(x + kMoveX[d] * s), static_cast<uint32_t>(y + kMoveY[d] * s), d);
}

template <typename StepFn, typename Reached>
bool StepBackToSeed(const CVRX_Base& base, uint32_t startX, uint32_t startY, TraceState& trace, StepFn&& step,
                    Reached&& reached) {
    const uint64_t bound = TraceStepBound(base);
    for (uint64_t steps = 0; trace.x != startX || trace.y != startY; ++steps) {
        if (steps == bound) return false;
        step(trace);
        reached(trace.x, trace.y);
    }
    return true;
}

}  // namespace trace_detail

// Applies the step operation until the trace is back at (startX, startY),
// calling `reached(x, y)` for every point it stands on.  False when the
// bound stopped it.  The two stages' own rule and tests are run inline, any
// other step operation through its pointer.
template <typename Reached>
bool TraceBackToSeed(const CVRX_Base& base, uint32_t startX, uint32_t startY, TraceState& trace,
                     Reached&& reached) {
    using trace_detail::StepBackToSeed;
    if (base.stepOps == TraceStep && base.inRegion == IsDetailedPoint) {
        const auto detailed = [&base](uint32_t x, uint32_t y) { return base.ClassAt(x, y) >= kClassFirstDetailed; };
        return StepBackToSeed(base, startX, startY, trace,
                              [&](TraceState& t) { trace_detail::StepAllAround(base, t, detailed); }, reached);
    }
    if (base.stepOps == TraceStep && base.inRegion == IsFrameForeground) {
        const auto foreground = [&base](uint32_t x, uint32_t y) { return IsFrameForeground(base, x, y); };
        return StepBackToSeed(base, startX, startY, trace,
                              [&](TraceState& t) { trace_detail::StepAllAround(base, t, foreground); }, reached);
    }
    return StepBackToSeed(base, startX, startY, trace, [&base](TraceState& t) { base.stepOps(base, t); }, reached);
}

}  // namespace vrx
