// Region statistics and thresholds.
//
// Edge regions take the percentile of the gray levels on the light side of
// their edges.  Flat regions are measured for mean and variance; a varied
// flat region absorbs, breadth first, the varied flat regions it reaches
// through the edge regions between them, and takes its threshold from all
// the edges it then holds.  A uniform flat region takes the threshold of the
// edges it encloses if that does not misplace too many of its own pixels,
// else that of its first ancestor, else one from its own histogram.  Each
// flat histogram then stands for a misfit table around its threshold: entry
// i counts the pixels between level i and the threshold.
#include <algorithm>
#include <deque>

#include "core/FetchAhead.h"
#include "filters/hdbin/AncestorWalk.h"
#include "filters/hdbin/CVRX_HDbin2.h"
#include "filters/hdbin/EdgeSideCounts.h"
#include "filters/hdbin/FlatMoments.h"
#include "filters/hdbin/RegionRunBatches.h"
#include "platform/CountedHeap.h"
#include "toolkit/stats/InterleavedCounts.h"

namespace vrx {

namespace {
using Region = CVRX_HDbin2::Region;

constexpr uint32_t kPointsPerInch = 72;
constexpr uint32_t kSmallShapePoints = 8;   // regions narrower than 8 pt in both directions may be small
constexpr int64_t kAlwaysSmallSide = 4;     // thinner than this is always small
constexpr double kMaxFillRatio = 0.75;      // fill x aspect below this is small
constexpr int32_t kNearLevel = 16;          // an edge threshold this close to a light region's mean is not lent

bool Known(const Region& r) { return r.threshold != kNoThreshold; }
int32_t Signed(uint32_t threshold) { return static_cast<int32_t>(threshold); }

}  // namespace

void CVRX_HDbin2::MarkSmall() {
    const uint32_t limit = (kSmallShapePoints * resolution + kPointsPerInch / 2) / kPointsPerInch;
    for (Region& r : flatRegions) {
        const int64_t w = static_cast<int32_t>(r.Width()), h = static_cast<int32_t>(r.Height());
        bool small;
        if (w >= limit || h >= limit)
            small = false;
        else if (w < kAlwaysSmallSide || h < kAlwaysSmallSide)
            small = true;
        else
            small = r.count * (static_cast<double>(std::min(w, h)) / static_cast<double>(std::max(w, h))) /
                        static_cast<double>(w * h) <
                    kMaxFillRatio;
        r.isSmall = small ? 1 : 0;
    }
}

// Edge regions are counted in batches (RegionRunBatches.h); the owners of
// their runs are marked on the way.
void CVRX_HDbin2::EdgeThresholds(RegionHistograms& histograms) {
    CountedVector<EdgeSideCounts> counts(kRegionSlots);
    auto count = [&](size_t slot, size_t i, const RunSpanNode& run) {
        counts[slot].AddRun(srcPixels + static_cast<size_t>(run.row) * srcRowBytes,
                            flagImage.get() + static_cast<size_t>(run.row) * width, run.left, run.right,
                            edgeRegions[i].count);
    };
    auto finish = [&](size_t slot, size_t i) {
        Region& e = edgeRegions[i];
        e.index = static_cast<uint32_t>(i);
        uint32_t* const h = counts[slot].TakeLight(e.samples);
        e.threshold = PercentileLevel(h, e.samples, params.edgeRatio);
        histograms.Keep(e.index, h);
    };
    auto fetch = [&](const RunSpanNode& run) {
        FetchAhead(srcPixels + static_cast<size_t>(run.row) * srcRowBytes + run.left);
        FetchAhead(flagImage.get() + static_cast<size_t>(run.row) * width + run.left);
    };
    VisitRegionsInBatches(
        edgeRegions, runOwners ? &*runOwners : nullptr, [](size_t) { return true; },
        [](size_t i) { return static_cast<uint32_t>(i); }, fetch, count, finish);
}

// The flat histograms, counted in batches like the edge ones; large regions
// count into interleaved histograms, so that runs of equal levels (paper)
// do not stall on one counter.  The runs are marked as their regions'.
void CVRX_HDbin2::CountFlatHistograms(RegionHistograms& histograms, CountedVector<FlatMoments>& moments) {
    constexpr uint32_t kSplitFrom = 4096;  // pixels; below this the merge costs more than it saves
    struct Counts {
        uint32_t h[kHistogramLevels] = {};  // Keep clears it
        InterleavedCounts<kHistogramLevels> split;
    };
    CountedVector<Counts> counts(kRegionSlots);
    auto count = [&](size_t slot, size_t i, const RunSpanNode& run) {
        const uint8_t* gray = srcPixels + static_cast<size_t>(run.row) * srcRowBytes;
        if (flatRegions[i].count >= kSplitFrom) {
            counts[slot].split.Add(gray + run.left, static_cast<size_t>(run.right) - run.left + 1);
            return;
        }
        uint32_t* h = counts[slot].h;
        for (uint32_t x = run.left; x <= run.right; ++x) ++h[gray[x]];
    };
    auto finish = [&](size_t slot, size_t i) {
        const Region& r = flatRegions[i];
        Counts& c = counts[slot];
        if (r.count >= kSplitFrom) {
            c.split.AddTo(c.h, kHistogramLevels);
            c.split = {};
        }
        moments[i] = MeasureFlat(c.h, r.count, params.flatVariance);
        histograms.Keep(r.index, c.h);
    };
    auto fetch = [&](const RunSpanNode& run) {
        FetchAhead(srcPixels + static_cast<size_t>(run.row) * srcRowBytes + run.left);
    };
    // The region with the most runs (the paper, mostly) is counted last; by
    // then every other region's runs are marked, and its own are the nodes
    // left without an owner, which are taken in page order rather than
    // along its chain.  A page where they are not (runs of no region) walks
    // the chain after all.
    const size_t last = LargestFlatRegion();
    auto counted = [&](size_t i) { return flatRegions[i].count != 0; };
    RunOwners* const owners = runOwners ? &*runOwners : nullptr;
    auto owner = [&](size_t i) { return FlatOwner(flatRegions[i].index); };
    VisitRegionsInBatches(
        flatRegions, owners, [&](size_t i) { return counted(i) && i != last; }, owner, fetch, count, finish);
    if (last == flatRegions.size()) return;
    if (owners != nullptr) {
        MarkOwnersBut(owner(last));
        if (owners->TakeUnowned(owner(last), static_cast<uint32_t>(flatRegions[last].runs.size()),
                                [&](const RunSpanNode& run) { count(0, last, run); })) {
            finish(0, last);
            return;
        }
    }
    VisitRegionsInBatches(flatRegions, owners, [&](size_t i) { return i == last; }, owner, fetch, count, finish);
}

// The counted flat region with the most runs, if it has more than a batch
// holds (else flatRegions.size()).
size_t CVRX_HDbin2::LargestFlatRegion() const {
    size_t largest = flatRegions.size();
    size_t runs = kBatchRuns;
    for (size_t i = 0; i < flatRegions.size(); ++i) {
        const Region& r = flatRegions[i];
        if (r.count != 0 && r.runs.size() > runs) {
            largest = i;
            runs = r.runs.size();
        }
    }
    return largest;
}

// Marks the runs of every region with pixels whose owner is not done,
// but those of `kept`.
void CVRX_HDbin2::MarkOwnersBut(uint32_t kept) {
    uint32_t owner = 0;
    for (const RegionVector* regions : AllRegions())
        for (const Region& r : *regions) {
            if (owner != kept && r.count != 0 && !runOwners->IsDone(owner)) runOwners->Add(r.runs, owner);
            ++owner;
        }
    runOwners->Finish();
}

// Each flat region's histogram and moments are those of its own runs, as
// the labeling gave them: a region that absorbs others does so only once
// it is measured, and a region is absorbed only once it is measured and
// found varied.  The moments are therefore all counted first, and each is
// given to its region when the walk below reaches it (regions not reached
// yet must read as not varied).
void CVRX_HDbin2::FlatStatistics(RegionHistograms& histograms) {
    CountedVector<FlatMoments> moments(flatRegions.size());
    CountFlatHistograms(histograms, moments);
    for (size_t i = 0; i < flatRegions.size(); ++i) {
        Region& r = flatRegions[i];
        if (r.count == 0) {
            histograms.Drop(r.index);  // absorbed before the walk reached it
            continue;
        }
        r.mean = moments[i].mean;
        r.isVaried = moments[i].varied ? 1 : 0;
        if (!r.isVaried) continue;
        // Breadth-first absorption of the varied surroundings.
        CountedDeque<Region*> queue{&r};
        while (!queue.empty()) {
            Region* x = queue.front();
            queue.pop_front();
            if (x != &r) {
                if (x->value == 1) {
                    if (runOwners) runOwners->Merge(x->runs, FlatOwner(x->index), FlatOwner(r.index));
                    r.runs.splice(r.runs.end(), x->runs);
                    r.count += x->count;
                    r.samples += x->samples;
                    x->count = 0;
                    x->samples = 0;
                } else {
                    r.children.push_back(x);
                }
            }
            for (auto it = x->children.begin(); it != x->children.end();) {
                Region* y = *it;
                if (y->value == 0 || y->isVaried) {
                    queue.push_back(y);
                    it = x->children.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
}

void CVRX_HDbin2::FlatThresholds(RegionHistograms& flatHistograms, const RegionHistograms& edgeHistograms) {
    const int32_t d = defaultThreshold;
    uint64_t variedTotal = 0, uniformTotal = 0;
    CountedVector<uint32_t> sum(kHistogramLevels);

    // The threshold of R's first ancestor that has one, else d.
    auto fromAncestors = [&](const Region& r) {
        const Region* a = FirstAncestor(r, Known);
        return a != nullptr ? a->threshold : static_cast<uint32_t>(d);
    };

    auto varied = [&](Region& r) {
        std::fill(sum.begin(), sum.end(), 0);
        uint64_t n = 0;
        for (const Region* c : r.children)
            if (Known(*c)) {
                edgeHistograms.AddTo(c->index, sum.data());
                n += c->samples;
            }
        if (r.parent != nullptr && Known(*r.parent)) {
            edgeHistograms.AddTo(r.parent->index, sum.data());
            n += r.parent->samples;
        }
        r.threshold = n > 0 ? PercentileLevel(sum.data(), n, params.edgeRatio) : fromAncestors(r);
    };

    auto uniform = [&](Region& r, const HistogramSpan& own) {
        const uint32_t m = r.mean;
        const bool light = m > static_cast<uint32_t>(d);
        const int32_t nearMean = static_cast<int32_t>(m) - kNearLevel;
        auto lends = [&](const Region& c) {
            return !(int64_t{c.count} < params.minChildArea || (light && Signed(c.threshold) >= nearMean));
        };

        // Steps 1-5: a threshold from the enclosed edges, if it fits.
        bool haveT = false;
        int32_t t = 0;
        if (r.children.size() == 1) {
            const Region& c = *r.children.front();
            if (lends(c)) {
                t = Signed(c.threshold);
                haveT = true;
            }
        } else if (r.children.size() > 1) {
            std::fill(sum.begin(), sum.end(), 0);
            uint64_t n = 0;
            for (const Region* c : r.children)
                if (Known(*c) && lends(*c)) {
                    edgeHistograms.AddTo(c->index, sum.data());
                    n += c->samples;
                }
            if (n > 0) {
                t = static_cast<int32_t>(PercentileLevel(sum.data(), n, params.edgeRatio));
                haveT = true;
            }
        }
        if (haveT && t >= 0) {
            const bool darkens = static_cast<uint32_t>(t) <= m;
            const uint32_t from = darkens ? 0 : static_cast<uint32_t>(t);
            const uint32_t to = darkens ? std::min<uint32_t>(static_cast<uint32_t>(t), kHistogramLevels)
                                        : kHistogramLevels;
            const uint64_t misfit = own.Sum(from, to);
            if (!(static_cast<double>(misfit) > r.count * params.misfitRatio)) {
                r.threshold = static_cast<uint32_t>(t);
                return;
            }
        }

        // Step 6: only the first ancestor with a threshold is considered.
        if (const Region* a = FirstAncestor(r, Known)) {
            if (!light || Signed(a->threshold) < nearMean || r.isSmall) {
                r.threshold = a->threshold;
                return;
            }
        }

        // Step 7: the level at which the misplaced share of its own pixels is
        // exceeded, scanning up from 0 (light) or down from 255.  The sum
        // grows only at counted levels, so a target below 0 is exceeded at
        // the first level and any other within the span.
        const double target = r.count * params.misfitRatio;
        if (0.0 > target) {
            r.threshold = light ? 0 : kHistogramLevels - 1;
            return;
        }
        uint64_t running = 0;
        for (uint32_t k = 0; k < own.levels; ++k) {
            const uint32_t at = light ? k : own.levels - 1 - k;
            running += own.Count(at);
            if (static_cast<double>(running) > target) {
                r.threshold = own.first + at;
                return;
            }
        }
        r.threshold = static_cast<uint32_t>(d);
    };

    for (Region& r : flatRegions) {
        if (r.count == 0) continue;
        const HistogramSpan own = flatHistograms.of(r.index);
        if (r.isVaried) {
            varied(r);
            variedTotal += r.count;
        } else {
            uniform(r, own);
            uniformTotal += r.count;
        }
        flatHistograms.SetMisfitCentre(r.index, r.threshold);
    }
    mixedPage = static_cast<double>(variedTotal) / static_cast<double>(variedTotal + uniformTotal) >= params.mixedRatio
                    ? 1
                    : 0;
}

}  // namespace vrx
