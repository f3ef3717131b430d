// Which core box owns each pixel, found row by row.
//
// A pixel covered by several core boxes belongs to the last of them in list
// order (a later region is painted over an earlier one).  Instead of a label
// image of the whole page, the page is swept from top to bottom with the
// cores that cross the current row, kept in list order: whenever that set
// changes, the owners of one row are painted afresh (the cores in order,
// each over the ones before it) and read into runs of one owner, which every
// row until the next change repeats.  The work follows the area of the
// cores where they start or end and their runs elsewhere; the memory is one
// row of owners, its runs and two lists of core indices.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "filters/aas/CoreBox.h"
#include "filters/base/RegionRecord.h"

namespace vrx {

class CoreOwnerRows {
public:
    static constexpr uint32_t kNoGroup = 0;

    // The scratch entries the sweep needs: a row of owners, the three
    // fields of its runs and two index lists.
    static constexpr size_t ScratchEntries(uint32_t width, uint32_t cores) {
        return kRowArrays * static_cast<size_t>(width) + 2 * static_cast<size_t>(cores);
    }

    // `scratch` holds ScratchEntries(width, count) entries, the owner row
    // among them zeroed; `cores` (boxes on a page `width` wide, empty ones
    // allowed) outlive the sweep.
    CoreOwnerRows(uint32_t* scratch, uint32_t width, const RegionRecord* cores, uint32_t count)
        : owner_(scratch),
          runLeft_(scratch + width),
          runRight_(scratch + 2 * static_cast<size_t>(width)),
          runGroup_(scratch + 3 * static_cast<size_t>(width)),
          byTop_(scratch + kRowArrays * static_cast<size_t>(width)),
          active_(byTop_ + count),
          cores_(cores) {
        for (uint32_t i = 0; i < count; ++i)
            if (!BoxEmpty(cores[i])) byTop_[starts_++] = i;
        // Stable, so that cores starting on one row stay in list order.
        std::stable_sort(byTop_, byTop_ + starts_, [cores](uint32_t a, uint32_t b) { return cores[a].top < cores[b].top; });
    }

    // Calls visit(y, left, right, group) for every run of pixels of one row
    // whose owner belongs to a group from `first` to `end` - 1, rows from
    // top to bottom, runs from left to right; stops, returning false, at the
    // first visit that returns false.  The whole sweep can be run again.
    template <typename Visit>
    bool ForEachRun(uint32_t first, uint32_t end, Visit&& visit) {
        uint32_t next = 0;  // in byTop_
        activeCount_ = 0;
        runs_ = 0;
        while (next < starts_ || activeCount_ > 0) {
            const uint32_t y = activeCount_ == 0 ? cores_[byTop_[next]].top : row_;
            const bool starting = next < starts_ && cores_[byTop_[next]].top == y;
            if (starting || EndsBefore(y)) {
                Paint(kNoGroup);
                DropEnded(y);
                const uint32_t kept = activeCount_;
                for (; next < starts_ && cores_[byTop_[next]].top == y; ++next) active_[activeCount_++] = byTop_[next];
                if (kept != activeCount_) std::sort(active_, active_ + activeCount_);
                PaintOwners();
                ReadRuns(first, end);
            }
            for (uint32_t r = 0; r < runs_; ++r) {
                if (visit(y, runLeft_[r], runRight_[r], runGroup_[r])) continue;
                Paint(kNoGroup);
                return false;
            }
            row_ = y + 1;
        }
        Paint(kNoGroup);
        return true;
    }

private:
    bool EndsBefore(uint32_t y) const { return activeCount_ > 0 && lowest_ < y; }

    void DropEnded(uint32_t y) {
        uint32_t still = 0;
        for (uint32_t a = 0; a < activeCount_; ++a)
            if (cores_[active_[a]].bottom >= y) active_[still++] = active_[a];
        activeCount_ = still;
    }

    void Paint(uint32_t value) {
        for (uint32_t a = 0; a < activeCount_; ++a) {
            const RegionRecord& c = cores_[active_[a]];
            std::fill(owner_ + c.left, owner_ + c.right + 1, value);
        }
    }

    // Each core over the ones before it; the span walked is theirs together.
    void PaintOwners() {
        left_ = UINT32_MAX;
        right_ = 0;
        lowest_ = UINT32_MAX;
        for (uint32_t a = 0; a < activeCount_; ++a) {
            const RegionRecord& c = cores_[active_[a]];
            std::fill(owner_ + c.left, owner_ + c.right + 1, c.group);
            left_ = std::min(left_, c.left);
            right_ = std::max(right_, c.right);
            lowest_ = std::min(lowest_, c.bottom);
        }
    }

    // The runs of one owner in a group from `first` to `end` - 1.
    void ReadRuns(uint32_t first, uint32_t end) {
        runs_ = 0;
        for (uint32_t x = left_; x <= right_ && activeCount_ > 0;) {
            const uint32_t group = owner_[x];
            uint32_t last = x;
            while (last < right_ && owner_[last + 1] == group) ++last;
            if (group >= first && group < end && group != kNoGroup) {
                runLeft_[runs_] = x;
                runRight_[runs_] = last;
                runGroup_[runs_++] = group;
            }
            x = last + 1;
        }
    }

    static constexpr size_t kRowArrays = 4;  // owners and the runs' three fields

    uint32_t* owner_;   // per pixel of the row: the group of its owner, or kNoGroup
    uint32_t* runLeft_;  // the runs of the row, at most one per pixel
    uint32_t* runRight_;
    uint32_t* runGroup_;
    uint32_t* byTop_;   // the non-empty cores by first row, list order within a row
    uint32_t* active_;  // the cores crossing the row, in list order
    const RegionRecord* cores_;
    uint32_t starts_ = 0;  // entries of byTop_
    uint32_t runs_ = 0;
    uint32_t activeCount_ = 0;
    uint32_t row_ = 0;
    uint32_t left_ = 0;  // span of the active cores
    uint32_t right_ = 0;
    uint32_t lowest_ = 0;  // the first bottom row among them
};

}  // namespace vrx
