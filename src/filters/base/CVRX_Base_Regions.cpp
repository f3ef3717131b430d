// Region search of the contour analysis: outlines of detailed pixels.
//
// The grid inside the working rectangle is scanned row by row for points
// with a detailed class code.  A point inside the box of an outline already
// traced is skipped together with the rest of that box's row span (of the
// first such box in list order), so every outline is traced once.  While an outline is traced, the leftmost and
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

// The sampled line v / s of a traced coordinate v, found from the last one:
// a tracing step moves by one grid step or not at all, and (v + s) / s is
// v / s + 1; any other move is divided out.
class GridIndex {
public:
    GridIndex(uint32_t v, uint32_t gridStep) : last_(v), index_(v / gridStep), step_(gridStep) {}

    uint32_t Of(uint32_t v) {
        const uint64_t now = v, last = last_;
        const uint32_t up = now == last + step_;
        const uint32_t down = now + step_ == last;
        if (now != last && (up | down) == 0)
            index_ = v / step_;
        else
            index_ = index_ + up - down;
        last_ = v;
        return index_;
    }

private:
    uint32_t last_;
    uint32_t index_;
    uint32_t step_;
};

bool AllocateExtent(WorkBuffer<uint32_t>& low, WorkBuffer<uint32_t>& high, uint32_t entries) {
    if (!low.Allocate(entries) || !high.Allocate(entries)) return false;
    std::fill(low.get(), low.get() + entries, kEmptyLow);
    return true;  // the high ends are zero already
}

// The records whose boxes cross the scan row, for the question which of
// them holds a point of the row: the first in list order.  Within a row the
// points asked about only move right, and an outline traced on the row lies
// wholly left of the next point asked about, so the records that matter on
// a row are those crossing it when it starts.  They are kept in order of
// their left edges; as the point moves right, the records whose left edge
// it reaches are opened and the open ones whose right edge it has passed
// are closed, so the open records are those whose columns hold the point,
// a few at a time, and the question is which of them comes first.
class RowBoxes {
public:
    explicit RowBoxes(const RegionList& regions) : regions_(regions) {}

    // Sets up row y: drops the records that end above it and takes in the
    // records appended since the last row (a record of an earlier scan
    // below the row waits for its top row).  False when out of memory.
    bool StartRow(uint32_t y) {
        uint32_t kept = 0;
        for (uint32_t index : byLeft_)
            if (regions_[index].bottom >= y) byLeft_[kept++] = index;
        byLeft_.Truncate(kept);
        uint32_t waiting = 0;
        for (uint32_t index : waiting_) {
            if (regions_[index].top > y)
                waiting_[waiting++] = index;
            else if (regions_[index].bottom >= y && !Insert(index))
                return false;
        }
        waiting_.Truncate(waiting);
        for (; taken_ < regions_.size(); ++taken_) {
            const RegionRecord& r = regions_[taken_];
            if (r.top > y ? !waiting_.Append(taken_) : r.bottom >= y && !Insert(taken_)) return false;
        }
        open_.Truncate(0);
        next_ = 0;
        return true;
    }

    // The first record in list order that holds (x, row), or null, in
    // `holder`; x grows from call to call within the row.  False when out
    // of memory.
    bool FirstHolding(uint32_t x, const RegionRecord*& holder) {
        for (; next_ < byLeft_.size() && regions_[byLeft_[next_]].left <= x; ++next_)
            if (!open_.Append(byLeft_[next_])) return false;
        uint32_t still = 0;
        uint32_t first = kNone;
        for (uint32_t index : open_) {
            if (regions_[index].right < x) continue;
            open_[still++] = index;
            first = std::min(first, index);
        }
        open_.Truncate(still);
        holder = first == kNone ? nullptr : &regions_[first];
        return true;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    bool Before(uint32_t a, uint32_t b) const {
        return regions_[a].left != regions_[b].left ? regions_[a].left < regions_[b].left : a < b;
    }

    // Into byLeft_ at its place.
    bool Insert(uint32_t index) {
        if (!byLeft_.Append(index)) return false;
        uint32_t at = byLeft_.size() - 1;
        for (; at > 0 && Before(index, byLeft_[at - 1]); --at) byLeft_[at] = byLeft_[at - 1];
        byLeft_[at] = index;
        return true;
    }

    const RegionList& regions_;
    GrowableArray<uint32_t> byLeft_;   // the records crossing the row, by left edge
    GrowableArray<uint32_t> open_;     // those whose columns may hold the point
    GrowableArray<uint32_t> waiting_;  // records of an earlier scan below the row
    uint32_t taken_ = 0;               // records of the list seen so far
    uint32_t next_ = 0;                // the first record of byLeft_ not yet opened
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
    for (uint64_t y = r.top; y <= r.bottom; y += s) {
        const auto row = static_cast<uint32_t>(y);
        if (!known.StartRow(row)) return kOutOfMemory;
        const uint8_t* classes = ClassRow(row);
        for (uint64_t x = r.left; x <= r.right;) {
            const auto column = static_cast<uint32_t>(x);
            const RegionRecord* box = nullptr;
            if (ClassInRow(classes, column) < kClassFirstDetailed) {
                x += s;
            } else if (!known.FirstHolding(column, box)) {
                return kOutOfMemory;
            } else if (box != nullptr) {
                x = uint64_t{box->right} + s;
            } else {
                const Result traced = StartRegionContour(x, row, r, s);
                if (traced != kOk) return traced;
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
    GridIndex column(startX, s), row(startY, s);
    const auto widen = [&](uint32_t x, uint32_t y) {
        const uint32_t j = row.Of(y);
        const uint32_t i = column.Of(x);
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
