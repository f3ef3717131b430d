// Writing the regions' pixels into the 1-bit page.
//
// Each region reduces to its lowest light levels: one for every pixel of a
// flat region, one per edge flag in an edge region.  Light bits are ORed
// into a page cleared beforehand, so the order in which runs are written
// cannot change a bit.  When every region's runs lie in one run-node arena,
// as the labeling delivers them, the page is written in the arena's order,
// which is the order the labeling found the runs: row by row, so the gray,
// flag and output rows are read front to back once instead of once per
// region's run on rows far apart.  Regions whose runs lie in arenas of their
// own are written region by region.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/FetchAhead.h"
#include "filters/hdbin/CVRX_HDbin2.h"
#include "filters/hdbin/RunOwners.h"
#include "toolkit/stats/CFilterVarianceFlag.h"

namespace vrx {

namespace {
// How many runs ahead of the one being written the region order fetches rows.
constexpr int kRunsFetchedAhead = 4;

}  // namespace

// Flat rule: light when g + ThresholdAdjustBG >= t.  Edge rule: light when
// g + ThresholdAdjustFG + shift >= t, the shift lowering dark-side and
// raising light-side edge pixels.  Gray 0 is always dark, 255 always light.
// Each rule reduces to a lowest light level t - offset, formed in 64 bits
// (the adjustments come from the settings file and may be any 32-bit
// number) and limited to 1..255, which keeps 0 dark and 255 light.
LightLevels CVRX_HDbin2::LowestLight(const Region& region) const {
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
    return lowest;
}

void CVRX_HDbin2::WriteRun(const RunSpan& run, const LightLevels& lowest, bool flat) const {
    const uint8_t* gray = srcPixels + static_cast<size_t>(run.row) * srcRowBytes;
    uint8_t* out = dstPixels + static_cast<size_t>(run.row) * dstRowBytes;
    if (flat) {
        SetLightBitsFlat(out, gray, run.left, run.right, lowest.byFlag[kFlagFlat], width);
    } else {
        const uint8_t* flags = flagImage.get() + static_cast<size_t>(run.row) * width;
        SetLightBitsEdge(out, gray, flags, run.left, run.right, lowest, width);
    }
}

void CVRX_HDbin2::WriteRegion(const Region& region) const {
    if (region.count == 0) return;
    const bool flat = region.value != 0;
    const LightLevels lowest = LowestLight(region);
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
        WriteRun(run, lowest, flat);
    }
}

// The arena that holds the runs of every region with pixels, or null when
// they lie in more than one (or there are none).
const RunSpanArena* CVRX_HDbin2::SharedArena() const {
    const RunSpanArena* shared = nullptr;
    for (const RegionVector* regions : AllRegions())
        for (const Region& r : *regions) {
            if (r.count == 0 || r.runs.empty()) continue;
            if (shared == nullptr) shared = r.runs.Arena();
            if (r.runs.Arena() != shared) return nullptr;
        }
    return shared;
}

// Every run of the arena in number order, each with the levels of the
// region that holds it.  Owners that the stages did not mark are marked here.
void CVRX_HDbin2::WriteInArenaOrder(const RunSpanArena& arena) {
    const uint32_t regionCount = RegionCount();
    // Owners marked over another arena or set of regions (replaced since)
    // are no use.
    if (runOwners && (&runOwners->Arena() != &arena || runOwners->Owners() != regionCount)) runOwners.reset();
    if (!runOwners) runOwners.emplace(arena, regionCount);
    RunOwners& owners = *runOwners;
    struct Shade {
        LightLevels lowest;
        bool flat;
        bool written;  // regions without pixels are not written
    };
    CountedVector<Shade> shades;
    shades.reserve(regionCount);
    for (const RegionVector* regions : AllRegions())
        for (const Region& r : *regions) {
            const uint32_t owner = static_cast<uint32_t>(shades.size());
            if (r.count != 0 && !owners.IsDone(owner)) owners.Add(r.runs, owner);
            shades.push_back(Shade{LowestLight(r), r.value != 0, r.count != 0});
        }
    owners.Finish();
    // Runs taken over by another region are written with its levels.
    CountedVector<Shade> held(regionCount);
    for (uint32_t k = 0; k < regionCount; ++k) held[k] = shades[owners.Holder(k)];
    for (uint32_t n = 0; n < owners.Nodes(); ++n) {
        const uint32_t owner = owners.Of(n);
        if (owner == RunOwners::kNoOwner || !held[owner].written) continue;
        WriteRun(arena.At(n)->Span(), held[owner].lowest, held[owner].flat);
    }
}

// Every region's pixels into the 1-bit page, then the regions are given back.
void CVRX_HDbin2::WriteRegions() {
    // Only the pixel bytes of a row are the page's; the bytes after them are not ours.
    const size_t pixelBytes = BinaryRowBytes();
    for (uint32_t y = 0; y < height; ++y) std::memset(RowAt(dstPixels, dstRowBytes, y), 0, pixelBytes);
    for (Region& r : smallEdgeRegions) r.value = 1 - r.value;
    if (const RunSpanArena* arena = SharedArena()) {
        WriteInArenaOrder(*arena);
    } else {
        for (const RegionVector* regions : AllRegions())
            for (const Region& r : *regions) WriteRegion(r);
    }
    // Nothing reads the regions once the page is written; the speck search
    // would otherwise hold its frames on top of them.
    ClearRegions();
}

}  // namespace vrx
