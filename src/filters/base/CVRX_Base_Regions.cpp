// Region search of the contour analysis: outlines of detailed pixels.
//
// The grid inside the working rectangle is scanned row by row for points
// with a detailed class code.  A point inside the box of an outline already
// traced is skipped together with the rest of that box's row span, so every
// outline is traced once.  While an outline is traced, the leftmost and
// rightmost point on each sampled row and the topmost and bottommost point
// on each sampled column are kept; the shape test counts detail between
// them without filling the outline.  Every outline becomes a record; small
// or rejected ones are kept in the list as discarded, so that their boxes
// still skip later seeds.  The kept records are then copied out (and grouped,
// in CVRX_Base_Groups.cpp).
#include "filters/base/CVRX_Base.h"

#include <algorithm>

#include "filters/base/ContourTrace.h"
#include "filters/base/RegionShape.h"

namespace vrx {

namespace {

constexpr uint32_t kEmptyLow = 0xFFFFFFFFu;  // an extent's low end before any point
constexpr uint32_t kEmptyHigh = 0;

uint32_t SampledCount(uint32_t length, uint32_t gridStep) {
    return static_cast<uint32_t>((uint64_t{length} + gridStep - 1) / gridStep);
}

bool AllocateExtent(WorkBuffer<uint32_t>& low, WorkBuffer<uint32_t>& high, uint32_t entries) {
    if (!low.Allocate(entries) || !high.Allocate(entries)) return false;
    std::fill(low.get(), low.get() + entries, kEmptyLow);
    return true;  // the high ends are zero already
}

// The records whose boxes reach down to the scan row, in list order.  Every
// box starts at or above the row on which its seed was found, so these are
// all the records that can hold a point of the row; the first of them that
// holds it is the first in the whole list.
class RowBoxes {
public:
    explicit RowBoxes(const RegionList& regions) : regions_(regions) {}

    // Drops the records that end above row y.
    void StartRow(uint32_t y) {
        uint32_t kept = 0;
        for (uint32_t index : indices_)
            if (regions_[index].bottom >= y) indices_[kept++] = index;
        indices_.Truncate(kept);
    }

    // Takes in the records appended since the last call.
    bool TakeNew() {
        for (; taken_ < regions_.size(); ++taken_)
            if (!indices_.Append(taken_)) return false;
        return true;
    }

    const RegionRecord* FirstHolding(uint32_t x, uint32_t y) const {
        for (uint32_t index : indices_)
            if (regions_[index].Contains(x, y)) return &regions_[index];
        return nullptr;
    }

private:
    const RegionList& regions_;
    GrowableArray<uint32_t> indices_;
    uint32_t taken_ = 0;
};

}  // namespace

Result CVRX_Base::FindRegions() {
    inRegion = IsDetailedPoint;
    if (stepOps == nullptr) stepOps = TraceStep;
    step = uint32_t{baseParams.regionSkip} + 1;
    Result r = ScanForRegions();
    if (r == kOk) r = CompactRegions();
    if (r == kOk) r = GroupRegions();
    return r;
}

Result CVRX_Base::ScanForRegions() {
    const ScanRect r = scanRect;
    const uint32_t s = step;
    if (!AllocateExtent(colTop, colBottom, SampledCount(width, s)) ||
        !AllocateExtent(rowLeft, rowRight, SampledCount(height, s)))
        return kOutOfMemory;
    RowBoxes known(regions);
    if (!known.TakeNew()) return kOutOfMemory;  // records of an earlier scan
    for (uint64_t y = r.top; y <= r.bottom; y += s) {
        const auto row = static_cast<uint32_t>(y);
        known.StartRow(row);
        for (uint64_t x = r.left; x <= r.right;) {
            const auto column = static_cast<uint32_t>(x);
            if (ClassAt(column, row) < kClassFirstDetailed) {
                x += s;
            } else if (const RegionRecord* box = known.FirstHolding(column, row)) {
                x = uint64_t{box->right} + s;
            } else {
                const Result traced = StartRegionContour(x, row, r, s);
                if (traced != kOk) return traced;
                if (!known.TakeNew()) return kOutOfMemory;
            }
        }
    }
    colTop.Reset();
    colBottom.Reset();
    rowLeft.Reset();
    rowRight.Reset();
    return kOk;
}

Result CVRX_Base::StartRegionContour(uint64_t& x, uint32_t y, const ScanRect& bounds, uint32_t gridStep) {
    TraceState trace;
    if (!FirstMove(*this, static_cast<uint32_t>(x), y, bounds, gridStep, trace)) {
        x += gridStep;
        return kOk;
    }
    const Result traced = TraceRegionContour(static_cast<uint32_t>(x), y, trace);
    x = uint64_t{trace.maxX} + gridStep;
    return traced;
}

Result CVRX_Base::TraceRegionContour(uint32_t startX, uint32_t startY, TraceState& trace) {
    const uint32_t s = step;
    const auto widen = [&](uint32_t x, uint32_t y) {
        const uint32_t j = y / s;
        const uint32_t i = x / s;
        rowLeft[j] = std::min(rowLeft[j], x);
        rowRight[j] = std::max(rowRight[j], x);
        colTop[i] = std::min(colTop[i], y);
        colBottom[i] = std::max(colBottom[i], y);
    };
    rowLeft[startY / s] = rowRight[startY / s] = startX;
    colTop[startX / s] = colBottom[startX / s] = startY;
    widen(trace.x, trace.y);  // the point of the first move
    TraceBackToSeed(*this, startX, startY, trace, widen);

    RegionRecord record;
    record.left = trace.minX;
    record.top = trace.minY;
    record.right = trace.maxX;
    record.bottom = trace.maxY;
    if (!regions.Append(record)) return kOutOfMemory;
    RegionRecord& added = regions[regions.size() - 1];
    const uint64_t boxArea = (uint64_t{added.right} - added.left + 1) * (uint64_t{added.bottom} - added.top + 1);
    if (boxArea < baseParams.minRegionArea) {
        added.kind = kKindSmall;
        added.discard = 1;
    } else if (KeepRegionShape(*this, added)) {
        ++keptCount;
    } else {
        added.discard = 1;
    }

    for (uint64_t x = trace.minX; x <= trace.maxX; x += s) {
        colTop[x / s] = kEmptyLow;
        colBottom[x / s] = kEmptyHigh;
    }
    for (uint64_t y = trace.minY; y <= trace.maxY; y += s) {
        rowLeft[y / s] = kEmptyLow;
        rowRight[y / s] = kEmptyHigh;
    }
    return kOk;
}

Result CVRX_Base::CompactRegions() {
    if (keptCount == 0) {
        regions.Release();
        return kOk;
    }
    if (!keptRegions.Allocate(keptCount)) return kOutOfMemory;
    uint32_t copied = 0;
    for (const RegionRecord& r : regions)
        if (r.discard == 0 && copied < keptCount) keptRegions[copied++] = r;
    return kOk;
}

}  // namespace vrx
