// The region tree: row index, nesting by enclosure, inheritance of
// thresholds, and writing a region into the destination.
#include <algorithm>
#include <cstddef>

#include "filters/hdbin/AncestorWalk.h"
#include "filters/hdbin/CVRX_HDbin2.h"
#include "filters/hdbin/LightBits.h"
#include "toolkit/stats/CFilterVarianceFlag.h"

namespace vrx {

namespace {
bool Encloses(const CVRX_HDbin2::Region& c, const CVRX_HDbin2::Region& a) {
    return c.left <= a.left && a.right <= c.right && c.top <= a.top && a.bottom <= c.bottom;
}

bool ThresholdKnown(const CVRX_HDbin2::Region& r) { return r.threshold != kNoThreshold; }

// How many runs ahead of the one being written the output fetches rows.
constexpr int kRunsFetchedAhead = 4;

// A hint to bring the cache line at p in; no effect on any result.
inline void FetchAhead(const uint8_t* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace

// Entry y: the last region whose top <= y (the vector is sorted by top).
CVRX_HDbin2::RowIndex CVRX_HDbin2::BuildRowIndex(RegionVector& regions) const {
    RowIndex index(height, nullptr);
    for (size_t i = 0; i < regions.size(); ++i) {
        const uint32_t from = regions[i].top;
        const uint32_t to = i + 1 < regions.size() ? regions[i + 1].top : height;
        for (uint32_t y = from; y < to && y < height; ++y) index[y] = &regions[i];
    }
    return index;
}

// Each inner region's parent is the nearest outer region, going back from
// the last one that starts at or above its top, whose box encloses it.
void CVRX_HDbin2::Nest(RegionVector& inner, RegionVector& outer, const RowIndex& outerIndex) const {
    for (Region& a : inner) {
        if (a.parent != nullptr) continue;
        Region* b = outerIndex[a.top];
        if (b == nullptr) continue;
        for (size_t i = static_cast<size_t>(b - outer.data()) + 1; i-- > 0;) {
            Region& c = outer[i];
            if (Encloses(c, a)) {
                a.parent = &c;
                c.children.push_back(&a);
                break;
            }
        }
    }
}

void CVRX_HDbin2::InheritThresholds(RegionVector& regions, int32_t defaultLevel) const {
    for (Region& r : regions) {
        if (r.count == 0 || ThresholdKnown(r)) continue;
        const Region* a = FirstAncestor(r, ThresholdKnown);
        r.threshold = a != nullptr ? a->threshold : static_cast<uint32_t>(defaultLevel);
    }
}

// Flat rule: light when g + ThresholdAdjustBG >= t.  Edge rule: light when
// g + ThresholdAdjustFG + shift >= t, the shift lowering dark-side and
// raising light-side edge pixels.  Gray 0 is always dark, 255 always light.
// Each rule reduces to a lowest light level t - offset, formed in 64 bits
// (the adjustments come from the settings file and may be any 32-bit
// number) and limited to 1..255, which keeps 0 dark and 255 light.
void CVRX_HDbin2::WriteRegion(const Region& region) const {
    if (region.count == 0) return;
    const int64_t t = static_cast<int32_t>(region.threshold);
    const bool flat = region.value != 0;
    auto lowestLight = [t](int64_t offset) { return static_cast<uint8_t>(std::clamp<int64_t>(t - offset, 1, kWhite)); };
    LightLevels lowest;
    lowest.byFlag[kFlagFlat] = lowest.byFlag[1] =
        lowestLight(flat ? settings.ThresholdAdjustBG : settings.ThresholdAdjustFG);
    lowest.byFlag[kFlagDark] =
        lowestLight(int64_t{settings.ThresholdAdjustFG} - static_cast<int16_t>(params.blackEdgeShift));
    lowest.byFlag[kFlagLight] =
        lowestLight(int64_t{settings.ThresholdAdjustFG} + static_cast<int16_t>(params.whiteEdgeShift));

    // A region's runs lie on rows far apart in memory: the rows of the run
    // a few ahead are fetched while this one is written.
    auto ahead = region.runs.begin();
    for (int k = 0; k < kRunsFetchedAhead && ahead != region.runs.end(); ++k) ++ahead;
    for (const RunSpan& run : region.runs) {
        if (ahead != region.runs.end()) {
            FetchAhead(srcPixels + static_cast<size_t>(ahead->row) * srcRowBytes + ahead->left);
            if (!flat) FetchAhead(flagImage.get() + static_cast<size_t>(ahead->row) * width + ahead->left);
            ++ahead;
        }
        const uint8_t* gray = srcPixels + static_cast<size_t>(run.row) * srcRowBytes;
        uint8_t* out = dstPixels + static_cast<size_t>(run.row) * dstRowBytes;
        if (flat) {
            SetLightBitsFlat(out, gray, run.left, run.right, lowest.byFlag[kFlagFlat], width);
        } else {
            const uint8_t* flags = flagImage.get() + static_cast<size_t>(run.row) * width;
            SetLightBitsEdge(out, gray, flags, run.left, run.right, lowest, width);
        }
    }
}

}  // namespace vrx
