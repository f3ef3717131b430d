// Small components by run states over a ring of rows (see
// SmallComponentFinder.h).
#include "toolkit/labeling/SmallComponentFinder.h"

#include <algorithm>
#include <vector>

#include "core/PageView.h"
#include "platform/CountedHeap.h"
#include "toolkit/labeling/BitRowScan.h"
#include "toolkit/labeling/CLabeling.h"
#include "toolkit/labeling/CRunList.h"

namespace vrx {

namespace {

// What the pass knows of a run's component.
enum RunState : uint8_t {
    kUndecided = 0,
    kLarge = 1,
    kSmall = 2,
    kVisiting = 3,  // reached by the search under way
};

// Rows of the ring beyond the maxCount rows a search may visit: the row
// above the search's top and the row below its lowest.
constexpr uint64_t kRingMargin = 2;
// Searches that give up early visit few runs: room kept from the start.
constexpr size_t kVisitReserve = 64;

// The rows the ring holds for a limit of maxCount pixels on a page of
// `height` rows (never more than the page and its margin).
uint32_t RingRowsFor(uint32_t maxCount, uint32_t height) {
    return static_cast<uint32_t>(std::min<uint64_t>(maxCount, height) + kRingMargin);
}

// Edge entries of one ring row: every run, the end marker and the scan slack.
size_t EdgeEntriesFor(uint32_t width) { return static_cast<size_t>(width) + kRingMargin + CRunList::kScanSlack; }

// One run of the search: its row and index.
struct Visit {
    uint32_t row;
    uint32_t run;
};

class Pass {
public:
    Pass(uint32_t width, uint32_t height, size_t stride, const uint8_t* image, uint32_t maxCount,
         SmallComponentSink* sink)
        : width_(width), height_(height), stride_(stride), image_(image), limit_(maxCount), sink_(sink),
          ringRows_(RingRowsFor(maxCount, height)), edgeEntries_(EdgeEntriesFor(width)),
          edges_(edgeEntries_ * ringRows_), states_(static_cast<size_t>(width) * ringRows_),
          runCounts_(ringRows_), firstValues_(ringRows_) {
        visits_.reserve(kVisitReserve);
    }

    void Run(uint32_t classes) {
        const bool wanted[2] = {(classes & CLabeling::kClassZero) != 0, (classes & CLabeling::kClassOne) != 0};
        const uint32_t ahead = static_cast<uint32_t>(std::min<uint64_t>(limit_, height_ - 1));
        for (uint32_t y = 0; y <= ahead; ++y) Scan(y);
        for (uint32_t y = 0; y < height_; ++y) {
            // Rows y - 1 .. y + limit are in the ring; the slot of the new
            // row is that of row y - 2, which nothing reads any more.
            if (y > 0 && uint64_t{y} + limit_ < height_) Scan(y + limit_);
            for (uint32_t value = 0; value < 2; ++value)
                if (wanted[value]) DecideRow(y, value);
        }
    }

private:
    uint32_t Slot(uint32_t row) const { return row % ringRows_; }
    uint32_t* EdgesOf(uint32_t row) { return edges_.get() + edgeEntries_ * Slot(row); }
    uint8_t* StatesOf(uint32_t row) { return states_.get() + static_cast<size_t>(width_) * Slot(row); }
    uint32_t RunsOf(uint32_t row) const { return runCounts_[Slot(row)]; }
    // First run of class `value` in a row whose run 0 has class firstValue.
    static uint32_t FirstRunOf(uint32_t firstValue, uint32_t value) { return (firstValue ^ value) & 1u; }

    // Row y into its slot, every run undecided.
    void Scan(uint32_t y) {
        const uint32_t slot = Slot(y);
        const uint32_t entries = ScanBitRow(RowAt(image_, stride_, y), 0, static_cast<int32_t>(width_ - 1),
                                            EdgesOf(y), &firstValues_[slot]);
        runCounts_[slot] = entries - 1;
        std::fill_n(StatesOf(y), entries - 1, kUndecided);
    }

    // Decides every undecided run of class `value` in row y: large when it
    // touches a run of its class in the row above, else by a search.
    void DecideRow(uint32_t y, uint32_t value) {
        const uint32_t* edges = EdgesOf(y);
        uint8_t* states = StatesOf(y);
        const uint32_t runs = RunsOf(y);
        const uint32_t* aboveEdges = y > 0 ? EdgesOf(y - 1) : nullptr;
        const uint32_t aboveRuns = y > 0 ? RunsOf(y - 1) : 0;
        // First run above that may touch this and every later run.
        uint32_t k = y > 0 ? FirstRunOf(firstValues_[Slot(y - 1)], value) : 0;
        for (uint32_t i = FirstRunOf(firstValues_[Slot(y)], value); i < runs; i += 2) {
            const uint32_t s = edges[i], e = edges[i + 1];
            while (k < aboveRuns && aboveEdges[k + 1] < s) k += 2;
            if (states[i] != kUndecided) continue;
            if (k < aboveRuns && aboveEdges[k] <= e)
                states[i] = kLarge;
            else
                Search(y, i, value);
        }
    }

    // The component of run i of row `top`, which touches nothing above:
    // small and handed on when it ends within the limit, else large as far as
    // the search went.
    void Search(uint32_t top, uint32_t i, uint32_t value) {
        visits_.clear();
        uint64_t count = 0;
        bool small = Reach(top, i, count);
        for (size_t q = 0; small && q < visits_.size(); ++q) {
            const Visit at = visits_[q];
            const uint32_t* edges = EdgesOf(at.row);
            const uint32_t s = edges[at.run], e = edges[at.run + 1];
            // Any run of the class in the row above the top makes the
            // component large (the first run was checked by DecideRow).
            if (at.row > top)
                small = Neighbours(at.row - 1, s, e, value, top, count);
            else if (q > 0 && top > 0)
                small = Neighbours(top - 1, s, e, value, top, count);
            if (small && at.row + 1 < height_) small = Neighbours(at.row + 1, s, e, value, top, count);
        }
        const RunState decided = small ? kSmall : kLarge;
        for (const Visit& at : visits_) StatesOf(at.row)[at.run] = decided;
        if (small) HandOn(value, count);
    }

    // Visits the runs of class `value` in `row` that touch columns s..e - 1
    // of the row next to it; false when the component cannot be small.
    bool Neighbours(uint32_t row, uint32_t s, uint32_t e, uint32_t value, uint32_t top, uint64_t& count) {
        const uint32_t* edges = EdgesOf(row);
        const uint32_t runs = RunsOf(row);
        // The first run whose end reaches s: the one before the first edge
        // at or after s (a run ending at s - 1 touches diagonally).
        const uint32_t* at = std::lower_bound(edges, edges + runs, s);
        uint32_t j = at == edges ? 0 : static_cast<uint32_t>(at - edges) - 1;
        if (((firstValues_[Slot(row)] ^ j) & 1u) != value) ++j;
        for (; j < runs && edges[j] <= e; j += 2) {
            if (row < top) return false;
            if (!Reach(row, j, count)) return false;
        }
        return true;
    }

    // Takes run j of `row` into the search; false when it is decided
    // already (large: a small one would hold the search's runs) or the count
    // passes the limit.
    bool Reach(uint32_t row, uint32_t j, uint64_t& count) {
        uint8_t& state = StatesOf(row)[j];
        if (state == kVisiting) return true;
        if (state != kUndecided) return false;
        state = kVisiting;
        visits_.push_back(Visit{row, j});
        const uint32_t* edges = EdgesOf(row);
        count += edges[j + 1] - edges[j];
        return count <= limit_;
    }

    // The searched component's runs to the sink.
    void HandOn(uint32_t value, uint64_t count) {
        spans_.clear();
        for (const Visit& at : visits_) {
            const uint32_t* edges = EdgesOf(at.row);
            spans_.push_back(RunSpan{edges[at.run], edges[at.run + 1] - 1, at.row});
        }
        sink_->Take(value, static_cast<uint32_t>(count), spans_.data(), spans_.size());
    }

    uint32_t width_;
    uint32_t height_;
    size_t stride_;
    const uint8_t* image_;
    uint32_t limit_;
    SmallComponentSink* sink_;
    uint32_t ringRows_;
    size_t edgeEntries_;
    CountedArray<uint32_t> edges_;   // edgeEntries_ per ring row
    CountedArray<uint8_t> states_;   // width_ per ring row, one per run
    CountedArray<uint32_t> runCounts_;
    CountedArray<uint32_t> firstValues_;
    std::vector<Visit, CountedAllocator<Visit>> visits_;
    std::vector<RunSpan, CountedAllocator<RunSpan>> spans_;
};

}  // namespace

SmallComponentSink::~SmallComponentSink() = default;

SmallComponentFinder::SmallComponentFinder(uint32_t imageWidth, uint32_t imageHeight, size_t rowStride,
                                           const uint8_t* firstRow)
    : width(imageWidth), height(imageHeight), stride(rowStride), image(firstRow) {}

size_t SmallComponentFinder::RingBytes(uint32_t maxCount) const {
    const size_t perRow = EdgeEntriesFor(width) * sizeof(uint32_t) + width;
    return perRow * RingRowsFor(maxCount, height);
}

bool SmallComponentFinder::Find(SmallComponentSink* sink, uint32_t maxCount, uint32_t classes) const {
    if (width == 0 || height == 0 || width > kMaxLabelWidth || image == nullptr) return false;
    // Every component has a pixel: a limit of 0 or no class finds nothing.
    if (maxCount == 0 || (classes & CLabeling::kBothClasses) == 0) return true;
    Pass(width, height, stride, image, maxCount, sink).Run(classes);
    return true;
}

}  // namespace vrx
