// Group classification of the AAS filter.
//
// Each group is measured over the cores of its regions.  With a label image
// (8, 16 or 32 bits per pixel, the narrowest that holds every label) the
// cores are painted in region order, later regions over earlier ones, and a
// group is measured in one pass over the union of its cores: a pixel in the
// cores of two groups counts for the later one.  When the label image cannot
// be had, each group's cores are walked region by region instead, and a
// pixel covered by several cores of one group counts once, for the last of
// them; a pixel in the cores of two groups then counts for both.  The core
// boxes are kept for the binarization's sake when they can be held, and
// computed from the kept regions where they cannot.
#include <algorithm>

#include "filters/aas/CVRX_AAS.h"
#include "filters/aas/CoreBox.h"
#include "filters/aas/GroupDecision.h"

namespace vrx {

namespace {
constexpr uint32_t kMaxGroups8 = 256;    // labels 1 .. 255 fit a byte
constexpr uint32_t kMaxGroups16 = 65536;
constexpr double kFullPercent = 100.0;
constexpr double kBothSides = 200.0;

// The union of the non-empty core boxes of group `label` among `count`
// boxes; false when there is none.
template <typename CoreOf>
bool CoreUnion(uint32_t count, uint32_t label, CoreOf&& coreOf, RegionRecord& u) {
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
        const RegionRecord core = coreOf(i);
        if (core.group != label || BoxEmpty(core)) continue;
        if (!any) {
            u = core;
            any = true;
            continue;
        }
        u.left = std::min(u.left, core.left);
        u.top = std::min(u.top, core.top);
        u.right = std::max(u.right, core.right);
        u.bottom = std::max(u.bottom, core.bottom);
    }
    return any;
}
}  // namespace

RegionRecord CVRX_AAS::CoreBox(uint32_t i) const {
    if (coreBoxes) return coreBoxes[i];
    return CoreBoxOf(keptRegions[i], coreShrink, width, height);
}

bool CVRX_AAS::AllocateLabels(uint32_t groups) {
    const size_t pixels = static_cast<size_t>(width) * height;
    if (groups <= kMaxGroups8) return labels8.Allocate(pixels);
    if (groups <= kMaxGroups16) return labels16.Allocate(pixels);
    return labels32.Allocate(pixels);
}

bool CVRX_AAS::MakeCoreBoxes() {
    if (!coreBoxes.Allocate(keptCount)) return false;
    for (uint32_t i = 0; i < keptCount; ++i) coreBoxes[i] = CoreBoxOf(keptRegions[i], coreShrink, width, height);
    return true;
}

template <typename Label>
void CVRX_AAS::PaintInto(Label* labels) {
    for (uint32_t i = 0; i < keptCount; ++i) {
        const RegionRecord core = CoreBox(i);
        if (BoxEmpty(core)) continue;
        for (uint32_t y = core.top; y <= core.bottom; ++y) {
            Label* row = labels + static_cast<size_t>(y) * width;
            std::fill(row + core.left, row + core.right + 1, static_cast<Label>(core.group));
        }
    }
}

void CVRX_AAS::PaintLabels() {
    if (labels8) PaintInto(labels8.get());
    if (labels16) PaintInto(labels16.get());
    if (labels32) PaintInto(labels32.get());
}

// The union of every group's non-empty cores in one walk over the kept
// regions; a group without one keeps an empty box.
void CVRX_AAS::UniteCores() {
    constexpr ScanRect kNone{1, 1, 0, 0};  // empty
    for (uint32_t g = 0; g < nextGroupLabel; ++g) coreUnions[g] = kNone;
    for (uint32_t i = 0; i < keptCount; ++i) {
        const RegionRecord core = CoreBox(i);
        if (core.group >= nextGroupLabel || BoxEmpty(core)) continue;
        ScanRect& u = coreUnions[core.group];
        if (u.left > u.right) {
            u = ScanRect{core.left, core.top, core.right, core.bottom};
            continue;
        }
        u.left = std::min(u.left, core.left);
        u.top = std::min(u.top, core.top);
        u.right = std::max(u.right, core.right);
        u.bottom = std::max(u.bottom, core.bottom);
    }
}

template <typename Label>
Result CVRX_AAS::MeasureInLabels(const Label* labels, uint32_t label, GroupMeasure& m) const {
    RegionRecord u;
    if (coreUnions) {
        const ScanRect& united = coreUnions[label];
        if (united.left > united.right) return kOk;
        u.left = united.left, u.top = united.top, u.right = united.right, u.bottom = united.bottom;
    } else if (!CoreUnion(keptCount, label, [&](uint32_t i) { return CoreBox(i); }, u)) {
        return kOk;
    }
    const Label wanted = static_cast<Label>(label);
    for (uint32_t y = u.top; y <= u.bottom; ++y) {
        const Label* row = labels + static_cast<size_t>(y) * width;
        const uint8_t* gray = RowAt(srcPixels, srcRowBytes, y);
        const uint8_t* classes = ClassRow(y);
        if (!m.AddRow(gray, classes, u.left, u.right, [&](uint32_t x) { return row[x] == wanted; })) return kInternal;
    }
    return kOk;
}

Result CVRX_AAS::MeasureByLabels(uint32_t label, GroupMeasure& m) const {
    if (labels8) return MeasureInLabels(labels8.get(), label, m);
    if (labels16) return MeasureInLabels(labels16.get(), label, m);
    if (labels32) return MeasureInLabels(labels32.get(), label, m);
    return kInternal;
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

Result CVRX_AAS::ClassifyGroups() {
    const uint32_t groups = nextGroupLabel;
    if (!groupThreshold.Allocate(groups) || !groupMode.Allocate(groups)) return kOutOfMemory;
    coreShrink = (kFullPercent - aasParams.corePercent) / kBothSides;

    const bool labelled = AllocateLabels(groups);
    MakeCoreBoxes();
    if (labelled) PaintLabels();
    // Without the unions each group's is found by a walk over all kept regions.
    if (labelled && coreUnions.Allocate(groups)) UniteCores();
    groupStats = labelled ? &CVRX_AAS::MeasureByLabels : &CVRX_AAS::MeasureByBoxes;

    for (uint32_t g = 1; g < groups; ++g) {
        GroupMeasure m;
        const Result measured = (this->*groupStats)(g, m);
        if (measured != kOk) return measured;
        const GroupStatistics s = ReadGroupStatistics(m);
        groupThreshold[g] = GroupThresholdOf(m, s, pageThreshold, aasParams);
        groupMode[g] = GroupTreatmentOf(m, s, aasParams);
    }
    labels8.Reset();
    labels16.Reset();
    labels32.Reset();
    coreUnions.Reset();
    return kOk;
}

}  // namespace vrx
