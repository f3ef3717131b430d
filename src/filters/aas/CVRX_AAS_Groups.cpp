// Group classification of the AAS filter.
//
// Each group is measured over the cores of its regions.  The cores are
// swept row by row (CoreOwnerRows), later regions over earlier ones, and
// every group of a batch is measured in one pass over the cores: a pixel in
// the cores of two groups counts for the later one.  The batch is as many
// groups as the measurements' budget holds, all of them on an ordinary page.
// When the sweep's buffers cannot be had, each group's cores are walked
// region by region instead, and a pixel covered by several cores of one
// group counts once, for the last of them; a pixel in the cores of two
// groups then counts for both.  The core boxes are kept for the
// binarization's sake when they can be held, and computed from the kept
// regions where they cannot.
#include <algorithm>

#include "filters/aas/CVRX_AAS.h"
#include "filters/aas/CoreBox.h"
#include "filters/aas/CoreOwnerRows.h"
#include "filters/aas/GroupDecision.h"
#include "filters/aas/GroupTally.h"

namespace vrx {

namespace {
// The budget of one batch's tallies: a byte and a half per pixel.
constexpr size_t kTallyBudgetPerTwoPixels = 3;
constexpr uint32_t kFewestInBatch = 64;       // however small the page
constexpr double kFullPercent = 100.0;
constexpr double kBothSides = 200.0;
}  // namespace

RegionRecord CVRX_AAS::CoreBox(uint32_t i) const {
    if (coreBoxes) return coreBoxes[i];
    return CoreBoxOf(keptRegions[i], coreShrink, width, height);
}

uint32_t CVRX_AAS::MeasureBatch(uint32_t groups) const {
    const size_t budget = static_cast<size_t>(width) * height / 2 * kTallyBudgetPerTwoPixels / sizeof(GroupTally);
    return static_cast<uint32_t>(std::min<size_t>(groups, std::max<size_t>(budget, kFewestInBatch)));
}

bool CVRX_AAS::MakeCoreBoxes() {
    if (!coreBoxes.Allocate(keptCount)) return false;
    for (uint32_t i = 0; i < keptCount; ++i) coreBoxes[i] = CoreBoxOf(keptRegions[i], coreShrink, width, height);
    return true;
}

void CVRX_AAS::DecideGroup(uint32_t g, const GroupMeasure& m) {
    const GroupStatistics s = ReadGroupStatistics(m);
    groupThreshold[g] = GroupThresholdOf(m, s, pageThreshold, aasParams);
    groupMode[g] = GroupTreatmentOf(m, s, aasParams);
}

Result CVRX_AAS::MeasureSwept(uint32_t batch) {
    const uint32_t groups = nextGroupLabel;
    CoreOwnerRows sweep(sweepRows.get(), width, coreBoxes.get(), keptCount);
    for (uint32_t first = 1, end = 0; first < groups; first = end) {
        end = first + std::min(batch, groups - first);
        // The tallies come zeroed; a later batch clears what the one before counted.
        if (first > 1) std::fill(groupTallies.get(), groupTallies.get() + batch, GroupTally{});
        sweep.ForEachRun(first, end, [&](uint32_t y, uint32_t left, uint32_t right, uint32_t g) {
            groupTallies[g - first].AddRow(RowAt(srcPixels, srcRowBytes, y), ClassRow(y), left, right);
            return true;
        });
        for (uint32_t g = first; g < end; ++g) {
            GroupMeasure m;
            if (!groupTallies[g - first].Into(m)) return kInternal;
            DecideGroup(g, m);
        }
    }
    return kOk;
}

Result CVRX_AAS::MeasureByBoxes(uint32_t label, GroupMeasure& m) const {
    for (uint32_t i = 0; i < keptCount; ++i) {
        const RegionRecord core = CoreBox(i);
        if (core.group != label || BoxEmpty(core)) continue;
        for (uint32_t y = core.top; y <= core.bottom; ++y)
            for (uint32_t x = core.left; x <= core.right; ++x) {
                bool later = false;
                for (uint32_t j = i + 1; j < keptCount && !later; ++j) {
                    const RegionRecord other = CoreBox(j);
                    later = other.group == label && !BoxEmpty(other) && other.Contains(x, y);
                }
                if (!later && !m.Add(ClassAt(x, y), GrayAt(x, y))) return kInternal;
            }
    }
    return kOk;
}

Result CVRX_AAS::ClassifyGroups() { return ClassifyGroups(MeasureBatch(nextGroupLabel)); }

Result CVRX_AAS::ClassifyGroups(uint32_t batch) {
    const uint32_t groups = nextGroupLabel;
    if (!groupThreshold.Allocate(groups) || !groupMode.Allocate(groups)) return kOutOfMemory;
    coreShrink = (kFullPercent - aasParams.corePercent) / kBothSides;

    const bool swept = MakeCoreBoxes() && groupTallies.Allocate(batch) &&
                       sweepRows.Allocate(CoreOwnerRows::ScratchEntries(width, keptCount));
    Result r = kOk;
    if (swept) {
        r = MeasureSwept(batch);
    } else {
        for (uint32_t g = 1; g < groups && r == kOk; ++g) {
            GroupMeasure m;
            r = MeasureByBoxes(g, m);
            if (r == kOk) DecideGroup(g, m);
        }
    }
    groupTallies.Reset();
    sweepRows.Reset();
    return r;
}

}  // namespace vrx
