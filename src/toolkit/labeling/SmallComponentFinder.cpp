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
constexpr uint32_t kWordColumns = 64;
constexpr uint32_t kWordBytes = 8;
constexpr uint32_t kBitsPerByte = 8;

// The rows the ring holds for a limit of maxCount pixels on a page of
// `height` rows (never more than the page and its margin).
uint32_t RingRowsFor(uint32_t maxCount, uint32_t height) {
    return static_cast<uint32_t>(std::min<uint64_t>(maxCount, height) + kRingMargin);
}

// Edge entries of one ring row: every run, the end marker and the scan slack.
size_t EdgeEntriesFor(uint32_t width) { return static_cast<size_t>(width) + kRingMargin + CRunList::kScanSlack; }
size_t WordsFor(uint32_t width) { return (static_cast<size_t>(width) + kWordColumns - 1) / kWordColumns; }

// Bytes of one ring row: edges, states, change words and their counts.
size_t RingRowBytes(uint32_t width) {
    return EdgeEntriesFor(width) * sizeof(uint32_t) + width + WordsFor(width) * (sizeof(uint64_t) + sizeof(uint32_t));
}

inline uint32_t CountBits(uint64_t word) {
#if defined(__GNUC__)
    return static_cast<uint32_t>(__builtin_popcountll(word));
#else
    uint32_t bits = 0;
    for (; word != 0; word &= word - 1) ++bits;
    return bits;
#endif
}

// One row of the ring: its runs (edges as ScanBitRow writes them), the state
// of each, and the run starts as bits, so that the run holding a column is
// found in constant time: `starts` bit 63 - k of word w is set when a run
// starts at column 64 w + k, and `startsBefore`[w] counts the starts of the
// words before w.
struct RingRow {
    uint32_t* edges;
    uint8_t* states;
    uint64_t* starts;
    uint32_t* startsBefore;
    uint32_t runs;
    uint32_t firstValue;

    // Index of the run that holds column c.
    uint32_t RunAt(uint32_t c) const {
        const uint32_t w = c / kWordColumns;
        return startsBefore[w] + CountBits(starts[w] >> (kWordColumns - 1 - c % kWordColumns)) - 1;
    }
};

// One run of the search: its row, ring slot and index.
struct Visit {
    uint32_t row;
    uint32_t slot;
    uint32_t run;
};

class Pass {
public:
    Pass(uint32_t width, uint32_t height, size_t stride, const uint8_t* image, uint32_t maxCount,
         SmallComponentSink* sink)
        : width_(width), height_(height), stride_(stride), image_(image), limit_(maxCount), sink_(sink),
          ringRows_(RingRowsFor(maxCount, height)), words_(WordsFor(width)),
          edges_(EdgeEntriesFor(width) * ringRows_), states_(static_cast<size_t>(width) * ringRows_),
          starts_(words_ * ringRows_), startsBefore_(words_ * ringRows_), rows_(ringRows_) {
        for (uint32_t k = 0; k < ringRows_; ++k)
            rows_[k] = RingRow{edges_.get() + EdgeEntriesFor(width) * k, states_.get() + static_cast<size_t>(width) * k,
                               starts_.get() + words_ * k, startsBefore_.get() + words_ * k, 0, 0};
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
    uint32_t SlotOf(uint32_t row) const { return row % ringRows_; }
    uint32_t SlotAbove(uint32_t slot) const { return slot == 0 ? ringRows_ - 1 : slot - 1; }
    uint32_t SlotBelow(uint32_t slot) const { return slot + 1 == ringRows_ ? 0 : slot + 1; }
    // First run of class `value` in a row whose run 0 has class firstValue.
    static uint32_t FirstRunOf(uint32_t firstValue, uint32_t value) { return (firstValue ^ value) & 1u; }

    // Row y into its slot, every run undecided.
    void Scan(uint32_t y) {
        RingRow& row = rows_[SlotOf(y)];
        const uint8_t* bits = RowAt(image_, stride_, y);
        row.runs = ScanBitRow(bits, 0, static_cast<int32_t>(width_ - 1), row.edges, &row.firstValue) - 1;
        std::fill_n(row.states, row.runs, kUndecided);
        // Run starts: the class changes, with one forced at column 0.  Only
        // the row's pixel bytes are read; bits after the last pixel are
        // never asked for.
        const size_t pixelBytes = (static_cast<size_t>(width_) + kBitsPerByte - 1) / kBitsPerByte;
        uint64_t previousLast = (bits[0] >> (kBitsPerByte - 1)) ^ 1u;
        uint32_t before = 0;
        for (size_t w = 0; w < words_; ++w) {
            const size_t first = w * kWordBytes;
            uint64_t word = 0;
            if (first + kWordBytes <= pixelBytes) {
                word = ClassWordOf(bits + first);
            } else {
                for (size_t b = 0; b < kWordBytes; ++b)
                    word = (word << kBitsPerByte) | (first + b < pixelBytes ? bits[first + b] : 0u);
            }
            const uint64_t starts = word ^ ((word >> 1) | (previousLast << (kWordColumns - 1)));
            row.starts[w] = starts;
            row.startsBefore[w] = before;
            before += CountBits(starts);
            previousLast = word & 1u;
        }
    }

    // Decides every undecided run of class `value` in row y: large when it
    // touches a run of its class in the row above, else by a search.
    void DecideRow(uint32_t y, uint32_t value) {
        const uint32_t slot = SlotOf(y);
        RingRow& row = rows_[slot];
        const RingRow* above = y > 0 ? &rows_[SlotAbove(slot)] : nullptr;
        const uint32_t aboveRuns = above != nullptr ? above->runs : 0;
        // First run above that may touch this and every later run.
        uint32_t k = above != nullptr ? FirstRunOf(above->firstValue, value) : 0;
        for (uint32_t i = FirstRunOf(row.firstValue, value); i < row.runs; i += 2) {
            const uint32_t s = row.edges[i], e = row.edges[i + 1];
            while (k < aboveRuns && above->edges[k + 1] < s) k += 2;
            if (row.states[i] != kUndecided) continue;
            if (k < aboveRuns && above->edges[k] <= e)
                row.states[i] = kLarge;
            else
                Search(Visit{y, slot, i}, value);
        }
    }

    // The component of run `start`, which touches nothing above: small and
    // handed on when it ends within the limit, else large as far as the
    // search went.
    void Search(const Visit& start, uint32_t value) {
        visits_.clear();
        uint64_t count = 0;
        bool small = Reach(start, count);
        for (size_t q = 0; small && q < visits_.size(); ++q) {
            const Visit at = visits_[q];
            const RingRow& row = rows_[at.slot];
            const uint32_t s = row.edges[at.run], e = row.edges[at.run + 1];
            // A run of the class in the row above the top makes the component
            // large (the first run was checked by DecideRow).
            if (at.row > start.row || (q > 0 && start.row > 0))
                small = Neighbours(Visit{at.row - 1, SlotAbove(at.slot), 0}, s, e, value, start.row, count);
            if (small && at.row + 1 < height_)
                small = Neighbours(Visit{at.row + 1, SlotBelow(at.slot), 0}, s, e, value, start.row, count);
        }
        const RunState decided = small ? kSmall : kLarge;
        for (const Visit& at : visits_) rows_[at.slot].states[at.run] = decided;
        if (small) HandOn(value, count);
    }

    // Visits the runs of class `value` in the row of `next` that touch
    // columns s..e - 1 of the row beside it; false when the component
    // cannot be small.
    bool Neighbours(Visit next, uint32_t s, uint32_t e, uint32_t value, uint32_t top, uint64_t& count) {
        const RingRow& row = rows_[next.slot];
        // The first run whose end reaches s: the one holding column s - 1
        // (which touches s diagonally), or column 0.
        next.run = row.RunAt(s > 0 ? s - 1 : 0);
        if (((row.firstValue ^ next.run) & 1u) != value) ++next.run;
        for (; next.run < row.runs && row.edges[next.run] <= e; next.run += 2) {
            if (next.row < top) return false;
            if (!Reach(next, count)) return false;
        }
        return true;
    }

    // Takes a run into the search; false when it is decided already (large:
    // a small one would hold the search's runs) or the count passes the
    // limit.
    bool Reach(const Visit& at, uint64_t& count) {
        const RingRow& row = rows_[at.slot];
        uint8_t& state = row.states[at.run];
        if (state == kVisiting) return true;
        if (state != kUndecided) return false;
        state = kVisiting;
        visits_.push_back(at);
        count += row.edges[at.run + 1] - row.edges[at.run];
        return count <= limit_;
    }

    // The searched component's runs to the sink.
    void HandOn(uint32_t value, uint64_t count) {
        spans_.clear();
        for (const Visit& at : visits_) {
            const RingRow& row = rows_[at.slot];
            spans_.push_back(RunSpan{row.edges[at.run], row.edges[at.run + 1] - 1, at.row});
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
    size_t words_;  // change words per row
    CountedArray<uint32_t> edges_;
    CountedArray<uint8_t> states_;
    CountedArray<uint64_t> starts_;
    CountedArray<uint32_t> startsBefore_;
    CountedArray<RingRow> rows_;
    std::vector<Visit, CountedAllocator<Visit>> visits_;
    std::vector<RunSpan, CountedAllocator<RunSpan>> spans_;
};

}  // namespace

SmallComponentSink::~SmallComponentSink() = default;

SmallComponentFinder::SmallComponentFinder(uint32_t imageWidth, uint32_t imageHeight, size_t rowStride,
                                           const uint8_t* firstRow)
    : width(imageWidth), height(imageHeight), stride(rowStride), image(firstRow) {}

size_t SmallComponentFinder::RingBytes(uint32_t maxCount) const {
    return RingRowBytes(width) * RingRowsFor(maxCount, height);
}

bool SmallComponentFinder::Find(SmallComponentSink* sink, uint32_t maxCount, uint32_t classes) const {
    if (width == 0 || height == 0 || width > kMaxLabelWidth || image == nullptr) return false;
    // Every component has a pixel: a limit of 0 or no class finds nothing.
    if (maxCount == 0 || (classes & CLabeling::kBothClasses) == 0) return true;
    Pass(width, height, stride, image, maxCount, sink).Run(classes);
    return true;
}

}  // namespace vrx
