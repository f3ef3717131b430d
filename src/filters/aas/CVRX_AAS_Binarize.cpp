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
// left neighbour; two rows are diffused side by side so that their waits
// overlap, and everything else of a row is done before and after it in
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
constexpr uint32_t kPiece = 1024;  // pixels of a region's row decided at a time; a multiple of 4
}  // namespace

Result CVRX_AAS::DecideRegions() {
    const size_t rowBytes = DecisionRowBytes(width);
    uint8_t codes[kPiece + kClassesPerByte];
    uint8_t decided[kPiece];
    for (uint32_t i = 0; i < keptCount; ++i) {
        const RegionRecord& box = keptRegions[i];
        if (box.group >= nextGroupLabel || box.right >= width || box.bottom >= height) return kInternal;
        const RegionRule rule{groupThreshold[box.group], static_cast<int16_t>(aasParams.whiteShift),
                              static_cast<int16_t>(aasParams.blackShift), groupMode[box.group]};
        if (rule.treatment > kTreatDiffuse) return kInternal;
        for (uint32_t y = box.top; y <= box.bottom; ++y) {
            uint8_t* decisions = decisionMap.get() + y * rowBytes;
            const uint8_t* gray = RowAt(srcPixels, srcRowBytes, y);
            const uint8_t* classes = ClassRow(y);
            // Pieces start at whole decision bytes; the first begins with
            // the pixels before the box, which get no decision (0).
            for (uint32_t start = box.left - box.left % kTwoBitValuesPerByte; start <= box.right; start += kPiece) {
                const uint32_t from = std::max(start, box.left);
                const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{start} + kPiece - 1, box.right));
                const uint32_t codesFrom = from - from % kClassesPerByte;
                RunPixelLoop<UnpackClasses>(classes + codesFrom / kClassesPerByte,
                                            (last - codesFrom) / kClassesPerByte + 1, codes);
                std::fill(decided, decided + (from - start), uint8_t{kUndecided});
                if (RunPixelLoop<RegionDecisions>(gray + from, codes + (from - codesFrom), last - from + 1, rule,
                                                  decided + (from - start)))
                    return kInternal;
                const uint32_t filled = last - start + 1;
                const uint32_t bytes = (filled + kTwoBitValuesPerByte - 1) / kTwoBitValuesPerByte;
                std::fill(decided + filled, decided + bytes * kTwoBitValuesPerByte, uint8_t{kUndecided});
                RunPixelLoop<OrPackTwoBit>(decided, bytes, decisions + start / kTwoBitValuesPerByte);
            }
        }
    }
    return kOk;
}

Result CVRX_AAS::DecideRows() {
    const size_t rowBytes = DecisionRowBytes(width);
    // For each row diffused at once one byte per pixel for its decisions
    // (rounded up to whole decision bytes) and `width` bytes for the
    // diffusion's, and one row of class codes.
    const size_t rowValues = rowBytes * kTwoBitValuesPerByte;
    // Two rows at once overlap the waits; more gain nothing, the loop being
    // then bound by its instructions.
    constexpr uint32_t kRowsAtOnce = 2;
    WorkBuffer<uint8_t> codes, decided, diffused;
    if (!codes.Allocate(rowValues) || !decided.Allocate(kRowsAtOnce * rowValues) ||
        !diffused.Allocate(kRowsAtOnce * static_cast<size_t>(width)))
        return kOutOfMemory;
    const ShiftedThreshold threshold{pageThreshold, static_cast<int16_t>(aasParams.whiteShift),
                                     static_cast<int16_t>(aasParams.blackShift)};
    DiffusionRows diffusion(errorRows.get(), width);
    for (uint32_t y = 0; y < height; y += kRowsAtOnce) {
        const uint32_t rows = std::min(kRowsAtOnce, height - y);
        const uint8_t* gray[kRowsAtOnce] = {};
        uint8_t* final[kRowsAtOnce] = {};
        uint8_t* byDiffusion[kRowsAtOnce] = {};
        for (uint32_t r = 0; r < rows; ++r) {
            gray[r] = RowAt(srcPixels, srcRowBytes, y + r);
            final[r] = decided.get() + r * rowValues;
            byDiffusion[r] = diffused.get() + r * static_cast<size_t>(width);
            RunPixelLoop<UnpackTwoBit>(decisionMap.get() + (y + r) * rowBytes, rowBytes, final[r]);
            RunPixelLoop<UnpackClasses>(ClassRow(y + r), classMapRowBytes, codes.get());
            if (RunPixelLoop<FixedDecisions>(gray[r], codes.get(), width, threshold, final[r])) return kInternal;
        }
        if (rows == kRowsAtOnce)
            diffusion.DiffuseRows<kRowsAtOnce>(gray, toneCurve, byDiffusion);
        else
            diffusion.DiffuseRows<1>(gray, toneCurve, byDiffusion);
        for (uint32_t r = 0; r < rows; ++r) {
            RunPixelLoop<TakeDiffusion>(final[r], byDiffusion[r], width);
            RunPixelLoop<PackTwoBit>(final[r], rowBytes, decisionMap.get() + (y + r) * rowBytes);
        }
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
