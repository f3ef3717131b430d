// Small components from their top runs over a ring of class words (see
// SmallComponentFinder.h).
#include "toolkit/labeling/SmallComponentFinder.h"

#include <algorithm>
#include <vector>

#include "core/BitScan.h"
#include "core/PageView.h"
#include "platform/CountedHeap.h"
#include "toolkit/RowLoops.h"
#include "toolkit/labeling/ClassWord.h"
#include "toolkit/labeling/CLabeling.h"

namespace vrx {

namespace {

// Rows of the ring beyond the maxCount rows a search may visit: the row
// above the search's top and the row below its lowest.
constexpr uint64_t kRingMargin = 2;
// Searches that give up early visit few runs: room kept from the start.
constexpr size_t kVisitReserve = 64;
constexpr uint32_t kWordColumns = 64;
constexpr uint32_t kWordBytes = 8;
constexpr uint32_t kBitsPerByte = 8;
constexpr uint64_t kAllColumns = ~uint64_t{0};
constexpr uint32_t kNoColumn = UINT32_MAX;
constexpr uint32_t kClasses = 2;
// Largest limit searched in a window of one word per row: a component of at
// most N pixels lies within N - w columns of its top run of w columns, so
// with a guard column each side its window is 2 N - w + 2 <= 64 columns.
constexpr uint32_t kWindowArea = 31;
constexpr uint32_t kWindowRows = kWindowArea + 1;

// The rows the ring holds for a limit of maxCount pixels on a page of
// `height` rows (never more than the page and its margin).
uint32_t RingRowsFor(uint32_t maxCount, uint32_t height) {
    return static_cast<uint32_t>(std::min<uint64_t>(maxCount, height) + kRingMargin);
}

size_t WordsFor(uint32_t width) { return (static_cast<size_t>(width) + kWordColumns - 1) / kWordColumns; }

// Word arrays of one ring row: the columns of each class, the decided runs
// and the runs of the search under way; each has a zero word before and
// after it, so that a window may reach past the row's ends.
constexpr size_t kArraysPerRow = kClasses + 2;
constexpr size_t kPadWords = 2;
size_t ArrayWordsFor(uint32_t width) { return WordsFor(width) + kPadWords; }

// Bits in a 64-bit word: with the processor's instruction where the pass
// is built for a level that has it, else by adding neighbouring fields.
template <bool kCountInstruction>
VRX_PIXEL_LOOP uint32_t CountBits(uint64_t x) {
#if defined(__GNUC__)
    if (kCountInstruction) return static_cast<uint32_t>(__builtin_popcountll(x));
#endif
    constexpr uint64_t kPairs = 0x5555555555555555u, kNibbles = 0x3333333333333333u;
    constexpr uint64_t kBytes = 0x0F0F0F0F0F0F0F0Fu, kByteSum = 0x0101010101010101u;
    constexpr uint32_t kTopByte = 56;
    x -= (x >> 1) & kPairs;
    x = (x & kNibbles) + ((x >> 2) & kNibbles);
    x = (x + (x >> 4)) & kBytes;
    return static_cast<uint32_t>((x * kByteSum) >> kTopByte);
}

// A word's bits with their left and right neighbours (8-connectivity within
// a row and to the next).
VRX_PIXEL_LOOP uint64_t Spread(uint64_t x) { return x | (x << 1) | (x >> 1); }

// The runs of `mask` that hold a bit of `seed` (seed within mask): an
// addition carries each run's lowest seed bit up through the rest of the run
// (towards the first column), and shifts by doubling steps carry the filled
// bits towards its last column, `reach` columns at least.  A run that goes
// on further than that past its filled part is left short, with more than
// `reach` of its pixels filled: a count up to `reach` is told apart as
// exactly as by the whole run.
VRX_PIXEL_LOOP uint64_t FillRuns(uint64_t seed, uint64_t mask, uint32_t reach) {
    uint64_t filled = (((mask + seed) ^ mask) & mask) | seed;
    uint64_t open = mask;
    for (uint32_t step = 1; step <= reach; step *= 2) {
        filled |= open & (filled >> step);
        open &= open >> step;
    }
    return filled;
}

// The word bit of column c: bit 63 is the word's first column.
VRX_PIXEL_LOOP uint64_t ColumnBit(uint32_t c) { return uint64_t{1} << (kWordColumns - 1 - c % kWordColumns); }

// One row of the ring as words of 64 columns, the first column in bit 63:
// the columns of each class (none after the row's last pixel), and, set at
// the first column of a run, the runs decided (large or small) and those of
// the search under way.
struct RingRow {
    uint64_t* classes[kClasses];
    uint64_t* decided;
    uint64_t* visiting;
};

// A run of the search: row, ring slot and columns [s, e).
struct Visit {
    uint32_t row;
    uint32_t slot;
    uint32_t s;
    uint32_t e;
};

// Column scans over the class words of one row.
class ClassColumns {
public:
    ClassColumns(const uint64_t* words, size_t count, uint32_t width) : words_(words), count_(count), width_(width) {}

    // First column of the class in from..to, or kNoColumn.
    VRX_PIXEL_LOOP uint32_t Next(uint32_t from, uint32_t to) const {
        size_t w = from / kWordColumns;
        uint64_t word = words_[w] & (kAllColumns >> (from % kWordColumns));
        for (;;) {
            if (word != 0) {
                const uint32_t c = static_cast<uint32_t>(w * kWordColumns) + LeadingZeros(word);
                return c <= to ? c : kNoColumn;
            }
            if (++w >= count_ || w * kWordColumns > to) return kNoColumn;
            word = words_[w];
        }
    }
    // One past the last column of the run holding column c.
    VRX_PIXEL_LOOP uint32_t RunEnd(uint32_t c) const {
        size_t w = c / kWordColumns;
        uint64_t word = ~words_[w] & (kAllColumns >> (c % kWordColumns));
        for (;;) {
            if (word != 0) return std::min(static_cast<uint32_t>(w * kWordColumns) + LeadingZeros(word), width_);
            if (++w >= count_) return width_;
            word = ~words_[w];
        }
    }
    // First column of the run holding column c.
    VRX_PIXEL_LOOP uint32_t RunStart(uint32_t c) const {
        size_t w = c / kWordColumns;
        uint64_t word = ~words_[w] & (kAllColumns << (kWordColumns - 1 - c % kWordColumns));
        for (;;) {
            if (word != 0) return static_cast<uint32_t>(w * kWordColumns) + kWordColumns - TrailingZeros(word);
            if (w == 0) return 0;
            word = ~words_[--w];
        }
    }

private:
    const uint64_t* words_;
    size_t count_;
    uint32_t width_;
};

template <bool kCountInstruction>
class Pass {
public:
    Pass(uint32_t width, uint32_t height, size_t stride, const uint8_t* image, uint32_t maxCount,
         SmallComponentSink* sink)
        : width_(width), height_(height), stride_(stride), image_(image), limit_(maxCount), sink_(sink),
          ringRows_(RingRowsFor(maxCount, height)), words_(WordsFor(width)),
          lastWordColumns_(width % kWordColumns == 0 ? kAllColumns : ~(kAllColumns >> (width % kWordColumns))),
          store_(ArrayWordsFor(width) * kArraysPerRow * ringRows_, CountedArray<uint64_t>::kZeroed), rows_(ringRows_) {
        const size_t arrayWords = ArrayWordsFor(width);
        for (uint32_t k = 0; k < ringRows_; ++k) {
            uint64_t* block = store_.get() + arrayWords * kArraysPerRow * k + 1;  // after the leading zero word
            rows_[k] = RingRow{{block, block + arrayWords}, block + 2 * arrayWords, block + 3 * arrayWords};
        }
        visits_.reserve(kVisitReserve);
    }

    VRX_PIXEL_LOOP void Run(uint32_t classes) {
        const bool wanted[kClasses] = {(classes & CLabeling::kClassZero) != 0, (classes & CLabeling::kClassOne) != 0};
        const uint32_t ahead = static_cast<uint32_t>(std::min<uint64_t>(limit_, height_ - 1));
        for (uint32_t y = 0; y <= ahead; ++y) Scan(y);
        for (uint32_t y = 0; y < height_; ++y) {
            // Rows y - 1 .. y + limit are in the ring; the slot of the new
            // row is that of row y - 2, which nothing reads any more.
            if (y > 0 && uint64_t{y} + limit_ < height_) Scan(y + limit_);
            for (uint32_t value = 0; value < kClasses; ++value)
                if (wanted[value]) DecideRow(y, value);
        }
    }

private:
    VRX_PIXEL_LOOP uint32_t SlotOf(uint32_t row) const { return row % ringRows_; }
    VRX_PIXEL_LOOP uint32_t SlotAbove(uint32_t slot) const { return slot == 0 ? ringRows_ - 1 : slot - 1; }
    VRX_PIXEL_LOOP uint32_t SlotBelow(uint32_t slot) const { return slot + 1 == ringRows_ ? 0 : slot + 1; }
    VRX_PIXEL_LOOP ClassColumns Columns(uint32_t slot, uint32_t value) const {
        return ClassColumns(rows_[slot].classes[value], words_, width_);
    }

    // Row y into its slot as class words, every run undecided.  Only the
    // row's pixel bytes are read.
    VRX_PIXEL_LOOP void Scan(uint32_t y) {
        RingRow& row = rows_[SlotOf(y)];
        const uint8_t* bits = RowAt(image_, stride_, y);
        const size_t pixelBytes = (static_cast<size_t>(width_) + kBitsPerByte - 1) / kBitsPerByte;
        const size_t wholeWords = pixelBytes / kWordBytes;  // words read in one go
        for (size_t w = 0; w < wholeWords; ++w) {
            const uint64_t word = ClassWordOf(bits + w * kWordBytes);
            row.classes[0][w] = word;  // bit 1: class 0
            row.classes[1][w] = ~word;
        }
        if (wholeWords < words_) {
            // The row's last bytes, short of a word.
            uint64_t word = 0;
            for (size_t b = wholeWords * kWordBytes; b < wholeWords * kWordBytes + kWordBytes; ++b)
                word = (word << kBitsPerByte) | (b < pixelBytes ? bits[b] : 0u);
            row.classes[0][wholeWords] = word;
            row.classes[1][wholeWords] = ~word;
        }
        // No pixels of either class after the row's last column.
        row.classes[0][words_ - 1] &= lastWordColumns_;
        row.classes[1][words_ - 1] &= lastWordColumns_;
        std::fill_n(row.decided, words_, 0);
    }

    // Searches from every run of class `value` in row y that touches no run
    // of its class in the row above and is not decided yet.  The runs that
    // touch are found for a whole word at once: the columns touching the
    // row above seed a fill towards the first column of their run (an
    // addition carries through the run's bits, from word to word), so a
    // run's first column is filled exactly when some column of it touches.
    VRX_PIXEL_LOOP void DecideRow(uint32_t y, uint32_t value) {
        const uint32_t slot = SlotOf(y);
        const uint64_t* here = rows_[slot].classes[value];
        const uint64_t* above = y > 0 ? rows_[SlotAbove(slot)].classes[value] : nullptr;
        const uint64_t* decided = rows_[slot].decided;
        const uint64_t* below = uint64_t{y} + 1 < height_ ? rows_[SlotBelow(slot)].classes[value] : nullptr;
        uint64_t carry = 0;
        for (size_t w = words_; w-- > 0;) {
            const uint64_t m = here[w];
            uint64_t touching = 0;
            if (above != nullptr) {
                // The zero words around the row stand for its ends.
                const uint64_t p = above[w];
                const uint64_t fromLeft = (above + w)[-1] << (kWordColumns - 1);
                const uint64_t fromRight = above[w + 1] >> (kWordColumns - 1);
                touching = (p | (p >> 1) | (p << 1) | fromLeft | fromRight) & m;
            }
            const uint64_t partial = m + touching;
            const uint64_t sum = partial + carry;
            carry = (partial < m) | (sum < partial);
            const uint64_t filled = ((sum ^ m) & m) | touching;
            const uint64_t beforeFirst = (here + w)[-1] << (kWordColumns - 1);
            const uint64_t firstColumns = m & ~((m >> 1) | beforeFirst);
            uint64_t tops = firstColumns & ~filled;
            if (tops == 0) continue;
            // A top run of one pixel with nothing of its class in the row
            // below is a component of one pixel, within every limit.
            const uint64_t oneWide = ~((m << 1) | (here[w + 1] >> (kWordColumns - 1)));
            uint64_t reachBelow = 0;
            if (below != nullptr) {
                const uint64_t b = below[w];
                reachBelow = b | (b >> 1) | (b << 1) | ((below + w)[-1] << (kWordColumns - 1)) |
                             (below[w + 1] >> (kWordColumns - 1));
            }
            for (uint64_t single = tops & oneWide & ~reachBelow & ~decided[w]; single != 0;) {
                const uint32_t k = LeadingZeros(single);
                single ^= uint64_t{1} << (kWordColumns - 1 - k);
                const uint32_t c = static_cast<uint32_t>(w * kWordColumns) + k;
                const RunSpan pixel{c, c, y};
                sink_->Take(value, 1, &pixel, 1);
            }
            tops &= ~(oneWide & ~reachBelow);
            while (tops != 0) {
                const uint32_t k = LeadingZeros(tops);
                tops ^= uint64_t{1} << (kWordColumns - 1 - k);
                const uint32_t s = static_cast<uint32_t>(w * kWordColumns) + k;
                if ((decided[w] & ColumnBit(s)) != 0) continue;
                const uint32_t e = Columns(slot, value).RunEnd(s);
                if (limit_ <= kWindowArea)
                    SearchWindow(y, slot, s, e, value);
                else
                    Search(Visit{y, slot, s, e}, value);
            }
        }
    }

    // Columns x0 .. x0 + 63 of a row's class words, x0 from -64 to the
    // width (the zero words around the row give no pixels outside it).
    VRX_PIXEL_LOOP static uint64_t WindowOf(const uint64_t* words, int64_t x0) {
        const auto padded = static_cast<uint64_t>(x0 + int64_t{kWordColumns});
        const uint64_t* first = words - 1 + padded / kWordColumns;
        const auto shift = static_cast<uint32_t>(padded % kWordColumns);
        return (first[0] << shift) | ((first[1] >> 1) >> (kWordColumns - 1 - shift));
    }

    // The component of the top run [s, e) of row y, for a limit of at most
    // kWindowArea: filled in one word per row, over the window of columns
    // and rows it must lie in if it is small, down and up the rows until
    // nothing grows.  Reaching the guard columns or row means more than
    // the limit, so a fill that ends within it is the whole component.
    VRX_PIXEL_LOOP void SearchWindow(uint32_t y, uint32_t slot, uint32_t s, uint32_t e, uint32_t value) {
        const uint32_t runWidth = e - s;
        if (runWidth > limit_) return;
        const int64_t x0 = int64_t{s} - (limit_ - runWidth) - 1;  // the left guard column
        const uint32_t lastRow = static_cast<uint32_t>(std::min<uint64_t>(limit_ - 1, height_ - 1 - y));
        uint64_t mask[kWindowRows];
        uint64_t fill[kWindowRows];
        uint32_t slots[kWindowRows];
        uint32_t counts[kWindowRows];
        mask[0] = WindowOf(rows_[slot].classes[value], x0);
        const uint64_t firstRun = (kAllColumns >> (s - x0)) & ~(kAllColumns >> (e - x0));
        fill[0] = firstRun;
        slots[0] = slot;
        counts[0] = runWidth;
        uint64_t count = runWidth;  // of the fill as it stands; it only grows
        const uint64_t above = y > 0 ? WindowOf(rows_[SlotAbove(slot)].classes[value], x0) : 0;
        uint32_t rows = 1;  // rows 0 .. rows - 1 hold pixels of the fill
        // Row r filled again from its neighbours; false once the count
        // passes the limit.
        const auto refill = [&](uint32_t r, bool& grown) {
            const uint64_t seed = ((r > 0 ? Spread(fill[r - 1]) : 0) | (r + 1 < rows ? Spread(fill[r + 1]) : 0)) & mask[r];
            if ((seed & ~fill[r]) == 0) return true;  // the fill holds whole runs already
            const uint64_t filled = FillRuns(seed | fill[r], mask[r], limit_);
            grown = true;
            fill[r] = filled;
            const uint32_t pixels = CountBits<kCountInstruction>(filled);
            count += pixels - counts[r];
            counts[r] = pixels;
            return count <= limit_;
        };
        bool small = (Spread(fill[0]) & above) == 0;
        for (bool grown = true; grown && small;) {
            grown = false;
            for (uint32_t r = 0; small && r < rows; ++r) {
                small = refill(r, grown);
                if (!small || r + 1 != rows || uint64_t{y} + rows >= height_) continue;
                // The next row down, if the fill reaches it; the guard row
                // means more than the limit.
                const uint32_t below = SlotBelow(slots[r]);
                const uint64_t next = WindowOf(rows_[below].classes[value], x0);
                if ((Spread(fill[r]) & next) == 0) continue;
                if (r == lastRow) {
                    small = false;
                    continue;
                }
                mask[rows] = next;
                fill[rows] = 0;
                counts[rows] = 0;
                slots[rows] = below;
                ++rows;
            }
            for (uint32_t r = rows - 1; small && r-- > 0;) small = refill(r, grown);
            small = small && (Spread(fill[0]) & above) == 0;
        }
        if (fill[0] != firstRun) MarkTops(rows_[slot], x0, fill[0]);
        if (!small) return;
        RunSpan spans[kWindowArea];  // a run has a pixel at least
        size_t runs = 0;
        for (uint32_t r = 0; r < rows; ++r)
            for (uint64_t bits = fill[r]; bits != 0;) {
                const uint32_t first = LeadingZeros(bits);
                const uint64_t rest = ~(bits << first);
                const uint32_t length = rest == 0 ? kWordColumns - first : LeadingZeros(rest);
                const auto left = static_cast<uint32_t>(x0 + first);
                spans[runs++] = RunSpan{left, left + length - 1, y + r};
                bits &= first + length >= kWordColumns ? 0 : kAllColumns >> (first + length);
            }
        sink_->Take(value, static_cast<uint32_t>(count), spans, runs);
    }

    // The runs of the fill in the top row are decided: no other top run of
    // theirs starts a search.
    VRX_PIXEL_LOOP void MarkTops(RingRow& row, int64_t x0, uint64_t fill) {
        for (uint64_t firsts = fill & ~(fill >> 1); firsts != 0;) {
            const uint32_t k = LeadingZeros(firsts);
            firsts ^= uint64_t{1} << (kWordColumns - 1 - k);
            const auto c = static_cast<uint32_t>(x0 + k);
            row.decided[c / kWordColumns] |= ColumnBit(c);
        }
    }

    // The component of run `start`, which touches nothing above: small and
    // handed on when it ends within the limit, else large as far as the
    // search went.
    VRX_PIXEL_LOOP void Search(const Visit& start, uint32_t value) {
        visits_.clear();
        uint64_t count = 0;
        bool small = Reach(start, count);
        for (size_t q = 0; small && q < visits_.size(); ++q) {
            const Visit at = visits_[q];
            // A run of the class in the row above the top makes the component
            // large (the first run was checked by DecideRow).
            if (at.row > start.row || (q > 0 && start.row > 0))
                small = Neighbours(at.row - 1, SlotAbove(at.slot), at, value, start.row, count);
            if (small && at.row + 1 < height_) small = Neighbours(at.row + 1, SlotBelow(at.slot), at, value, start.row, count);
        }
        for (const Visit& at : visits_) {
            RingRow& row = rows_[at.slot];
            const size_t w = at.s / kWordColumns;
            row.visiting[w] &= ~ColumnBit(at.s);
            row.decided[w] |= ColumnBit(at.s);
        }
        if (small) HandOn(value, count);
    }

    // Visits the runs of class `value` in `row` that touch the run `beside`
    // of the row next to it (columns s - 1 .. e); false when the component
    // cannot be small.
    VRX_PIXEL_LOOP bool Neighbours(uint32_t row, uint32_t slot, const Visit& beside, uint32_t value, uint32_t top, uint64_t& count) {
        const ClassColumns columns = Columns(slot, value);
        const uint32_t to = std::min(beside.e, width_ - 1);
        uint32_t c = columns.Next(beside.s > 0 ? beside.s - 1 : 0, to);
        if (c == kNoColumn) return true;
        if (row < top) return false;
        c = columns.RunStart(c);
        for (;;) {
            const uint32_t e = columns.RunEnd(c);
            if (!Reach(Visit{row, slot, c, e}, count)) return false;
            if (e >= to) return true;
            c = columns.Next(e + 1, to);
            if (c == kNoColumn) return true;
        }
    }

    // Takes a run into the search; false when it is decided already (large:
    // a small one would hold the search's runs) or the count passes the
    // limit.
    VRX_PIXEL_LOOP bool Reach(const Visit& at, uint64_t& count) {
        RingRow& row = rows_[at.slot];
        const size_t w = at.s / kWordColumns;
        const uint64_t bit = ColumnBit(at.s);
        if ((row.visiting[w] & bit) != 0) return true;
        if ((row.decided[w] & bit) != 0) return false;
        row.visiting[w] |= bit;
        visits_.push_back(at);
        count += at.e - at.s;
        return count <= limit_;
    }

    // The searched component's runs to the sink.
    VRX_PIXEL_LOOP void HandOn(uint32_t value, uint64_t count) {
        spans_.clear();
        for (const Visit& at : visits_) spans_.push_back(RunSpan{at.s, at.e - 1, at.row});
        sink_->Take(value, static_cast<uint32_t>(count), spans_.data(), spans_.size());
    }

    uint32_t width_;
    uint32_t height_;
    size_t stride_;
    const uint8_t* image_;
    uint32_t limit_;
    SmallComponentSink* sink_;
    uint32_t ringRows_;
    size_t words_;               // words per row
    uint64_t lastWordColumns_;   // the columns of the image in a row's last word
    CountedArray<uint64_t> store_;
    CountedArray<RingRow> rows_;
    std::vector<Visit, CountedAllocator<Visit>> visits_;
    std::vector<RunSpan, CountedAllocator<RunSpan>> spans_;
};

#ifdef VRX_AVX2_LOOPS
// The pass built for AVX2 processors, which count bits in one instruction.
VRX_TARGET_AVX2 void RunCountingInstruction(Pass<true>& pass, uint32_t classes) { pass.Run(classes); }
#endif

}  // namespace

SmallComponentSink::~SmallComponentSink() = default;

SmallComponentFinder::SmallComponentFinder(uint32_t imageWidth, uint32_t imageHeight, size_t rowStride,
                                           const uint8_t* firstRow)
    : width(imageWidth), height(imageHeight), stride(rowStride), image(firstRow) {}

size_t SmallComponentFinder::RingBytes(uint32_t maxCount) const {
    return ArrayWordsFor(width) * kArraysPerRow * sizeof(uint64_t) * RingRowsFor(maxCount, height);
}

bool SmallComponentFinder::Find(SmallComponentSink* sink, uint32_t maxCount, uint32_t classes) const {
    if (width == 0 || height == 0 || width > kMaxLabelWidth || image == nullptr) return false;
    // Every component has a pixel: a limit of 0 or no class finds nothing.
    if (maxCount == 0 || (classes & CLabeling::kBothClasses) == 0) return true;
#ifdef VRX_AVX2_LOOPS
    if (ActiveCpuLevel() == CpuLevel::kAvx2) {
        Pass<true> pass(width, height, stride, image, maxCount, sink);
        RunCountingInstruction(pass, classes);
        return true;
    }
#endif
    Pass<false>(width, height, stride, image, maxCount, sink).Run(classes);
    return true;
}

}  // namespace vrx
