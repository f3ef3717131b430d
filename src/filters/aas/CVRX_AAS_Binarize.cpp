// Binarization of the AAS filter: region decisions, error diffusion, final
// decisions and packing.
//
// Inside each kept region's full box the group's treatment gives a decision
// per pixel, combined by OR with what other boxes gave.  The error diffusion
// then runs over the whole page; a pixel keeps a region decision of black or
// white, takes the diffusion result where a region left it to diffusion, and
// elsewhere high-variance pixels are thresholded against the page threshold
// (light ones raised by the white shift, dark ones lowered by the black
// shift) and all others take the diffusion result.  The destination is
// packed only when every row is decided, so a failure leaves it untouched.
// The serial part of the diffusion is each pixel's wait for the error of its
// left neighbour; everything else of a row is done before and after it in
// vectorised loops (RowDecisions.h), so that the serial loop is short.
#include <algorithm>

#include "filters/aas/AasClassSets.h"
#include "filters/aas/CVRX_AAS.h"
#include "filters/aas/DecisionMap.h"
#include "filters/aas/ErrorDiffusion.h"
#include "filters/aas/GroupDecision.h"
#include "filters/aas/RowDecisions.h"
#include "platform/WorkBuffer.h"

namespace vrx {

namespace {
// A high-variance pixel shifted toward its side, as a signed 16-bit value.
int16_t ShiftedLevel(uint8_t level, uint8_t sets, const BaseParamBlock& p) {
    if (sets & kSetHighLight) return static_cast<int16_t>(level + p.whiteShift);
    return static_cast<int16_t>(level - p.blackShift);
}

// Decision of one pixel of a region whose group has `treatment` and `threshold`.
uint8_t RegionDecision(uint8_t code, uint8_t level, uint8_t treatment, uint8_t threshold, const BaseParamBlock& p) {
    const uint8_t sets = SetsOf(code);
    if (sets & (kSetHighLight | kSetHighDark)) {
        if (treatment == kTreatDiffuse) return kDecideDiffuse;
        return ShiftedLevel(level, sets, p) >= threshold ? kDecideWhite : kDecideBlack;
    }
    if (treatment != kTreatThreshold) return kDecideDiffuse;
    return level >= threshold ? kDecideDiffuse : kDecideBlack;
}

}  // namespace

Result CVRX_AAS::DecideRegions() {
    const size_t rowBytes = DecisionRowBytes(width);
    for (uint32_t i = 0; i < keptCount; ++i) {
        const RegionRecord& box = keptRegions[i];
        if (box.group >= nextGroupLabel || box.right >= width || box.bottom >= height) return kInternal;
        const uint8_t treatment = groupMode[box.group];
        const uint8_t threshold = groupThreshold[box.group];
        if (treatment > kTreatDiffuse) return kInternal;
        for (uint32_t y = box.top; y <= box.bottom; ++y) {
            uint8_t* decisions = decisionMap.get() + y * rowBytes;
            const uint8_t* gray = RowAt(srcPixels, srcRowBytes, y);
            const uint8_t* classes = ClassRow(y);
            for (uint32_t x = box.left; x <= box.right; ++x) {
                const uint8_t code = ClassInRow(classes, x);
                if (!IsKnownClass(code)) return kInternal;
                OrTwoBit(decisions, x, RegionDecision(code, gray[x], treatment, threshold, aasParams));
            }
        }
    }
    return kOk;
}

Result CVRX_AAS::DecideRows() {
    const size_t rowBytes = DecisionRowBytes(width);
    // One byte per pixel of the row (rounded up to whole decision bytes)
    // for its class codes and its decisions, and the gathered errors above.
    const size_t rowValues = rowBytes * kTwoBitValuesPerByte;
    WorkBuffer<uint8_t> codes, decided;
    WorkBuffer<int16_t> above;
    if (!codes.Allocate(rowValues) || !decided.Allocate(rowValues) || !above.Allocate(width)) return kOutOfMemory;
    const ShiftedThreshold threshold{pageThreshold, static_cast<int16_t>(aasParams.whiteShift),
                                     static_cast<int16_t>(aasParams.blackShift)};
    DiffusionRows diffusion(errorRows.get(), width);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* decisions = decisionMap.get() + y * rowBytes;
        const uint8_t* gray = RowAt(srcPixels, srcRowBytes, y);
        RunPixelLoop<UnpackTwoBit>(decisions, rowBytes, decided.get());
        RunPixelLoop<UnpackClasses>(ClassRow(y), classMapRowBytes, codes.get());
        if (RunPixelLoop<FixedDecisions>(gray, codes.get(), width, threshold, decided.get())) return kInternal;
        diffusion.GatherAbove(above.get());
        uint8_t* final = decided.get();
        const int16_t* gathered = above.get();
        for (uint32_t x = 0, w = width; x < w; ++x) {
            // Every pixel is diffused, since its error reaches its neighbours;
            // a fixed decision (not 0) masks the result.
            const uint8_t diffused = diffusion.StepGathered(x, gathered[x], toneCurve[gray[x]]);
            const uint8_t fixed = final[x];
            final[x] = static_cast<uint8_t>(fixed | (diffused & (0u - (fixed == kUndecided))));
        }
        RunPixelLoop<PackTwoBit>(final, rowBytes, decisions);
        diffusion.NextRow();
    }
    return kOk;
}

Result CVRX_AAS::Binarize() {
    const size_t rowBytes = DecisionRowBytes(width);
    if (!decisionMap.Allocate(rowBytes * height) || !errorRows.Allocate(3 * DiffusionRows::RowLength(width)))
        return kOutOfMemory;
    if (nextGroupLabel > 1 && keptCount > 0) {
        if (!groupMode || !groupThreshold) return kInternal;
        const Result decided = DecideRegions();
        if (decided != kOk) return decided;
    }
    const Result rows = DecideRows();
    if (rows != kOk) return rows;
    for (uint32_t y = 0; y < height; ++y)
        PackWhiteRow(decisionMap.get() + y * rowBytes, width, RowAt(dstPixels, dstRowBytes, y));
    return kOk;
}

}  // namespace vrx
