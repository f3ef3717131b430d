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
// left neighbour.  With SSE2 the rows are diffused in bands of 32 as a
// wavefront in vector lanes (DiffusionWavefront.h), each row trailing the
// one above, so that 32 waits overlap; the rows past the last whole
// band, and every row without SSE2, are diffused two side by side.  Each
// row's fixed decisions are worked out and combined with the diffusion's
// after it in vectorised loops (RowDecisions.h).
#include <algorithm>

#include "filters/aas/AasClassSets.h"
#include "filters/aas/CVRX_AAS.h"
#include "filters/aas/DecisionMap.h"
#include "filters/aas/DiffusionWavefront.h"
#include "filters/aas/ErrorDiffusion.h"
#include "filters/aas/GroupDecision.h"
#include "filters/aas/RowDecisions.h"
#include "platform/WorkBuffer.h"

namespace vrx {

namespace {
constexpr uint32_t kPiece = 1024;  // pixels of a region's row decided at a time; a multiple of 4
// Rows diffused side by side by the serial loop: two overlap the waits;
// more gain nothing, the loop being then bound by its instructions.
constexpr uint32_t kPairedRows = 2;
#ifdef VRX_SSE2
using Wavefront = DiffusionWavefront<4>;
constexpr uint32_t kMostRowsAtOnce = Wavefront::kRows;
#else
constexpr uint32_t kMostRowsAtOnce = kPairedRows;
#endif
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
    // One byte per pixel for a row's decisions (rounded up to whole decision
    // bytes) and one row of class codes; `width` bytes for the diffusion's
    // decisions of each row diffused at once.
    const size_t rowValues = rowBytes * kTwoBitValuesPerByte;
    WorkBuffer<uint8_t> codes, decided, diffused;
    if (!codes.Allocate(rowValues) || !decided.Allocate(rowValues) ||
        !diffused.Allocate(kMostRowsAtOnce * static_cast<size_t>(width)))
        return kOutOfMemory;
    const ShiftedThreshold threshold{pageThreshold, static_cast<int16_t>(aasParams.whiteShift),
                                     static_cast<int16_t>(aasParams.blackShift)};
    // A diffused row's fixed decisions, the diffusion's where it has none,
    // packed back into the map.
    const auto finishRow = [&](uint32_t y, const uint8_t* byDiffusion) {
        uint8_t* final = decided.get();
        uint8_t* packed = decisionMap.get() + y * rowBytes;
        RunPixelLoop<UnpackTwoBit>(packed, rowBytes, final);
        RunPixelLoop<UnpackClasses>(ClassRow(y), classMapRowBytes, codes.get());
        if (RunPixelLoop<FixedDecisions>(RowAt(srcPixels, srcRowBytes, y), codes.get(), width, threshold, final))
            return false;
        RunPixelLoop<TakeDiffusion>(final, byDiffusion, width);
        RunPixelLoop<PackTwoBit>(final, rowBytes, packed);
        return true;
    };
    DiffusionRows diffusion(errorRows.get(), width);
    const uint8_t* gray[kMostRowsAtOnce] = {};
    uint8_t* byDiffusion[kMostRowsAtOnce] = {};
    for (uint32_t r = 0; r < kMostRowsAtOnce; ++r) byDiffusion[r] = diffused.get() + r * static_cast<size_t>(width);
    uint32_t y = 0;
#ifdef VRX_SSE2
    // Whole bands of rows as a wavefront in vector lanes.
    if (UsesSse2Paths() && height >= Wavefront::kRows) {
        const size_t entries = Wavefront::kRows * Wavefront::Steps(width);
        WorkBuffer<int16_t> toneRows, tone8;
        WorkBuffer<uint8_t> values, valueRows;
        WorkBuffer<uint32_t> feeds;
        if (!toneRows.Allocate(entries) || !tone8.Allocate(entries) || !values.Allocate(entries) ||
            !valueRows.Allocate(entries) || !feeds.Allocate(Wavefront::Steps(width)))
            return kOutOfMemory;
        Wavefront wavefront(width, {toneRows.get(), tone8.get(), values.get(), valueRows.get(), feeds.get()});
        for (; height - y >= Wavefront::kRows; y += Wavefront::kRows) {
            for (uint32_t r = 0; r < Wavefront::kRows; ++r) gray[r] = RowAt(srcPixels, srcRowBytes, y + r);
            wavefront.DiffuseBand(gray, toneCurve, diffusion, byDiffusion);
            for (uint32_t r = 0; r < Wavefront::kRows; ++r)
                if (!finishRow(y + r, byDiffusion[r])) return kInternal;
        }
    }
#endif
    // The rows left, two side by side so that their waits overlap.
    for (; y < height; y += kPairedRows) {
        const uint32_t rows = std::min(kPairedRows, height - y);
        for (uint32_t r = 0; r < rows; ++r) gray[r] = RowAt(srcPixels, srcRowBytes, y + r);
        if (rows == kPairedRows)
            diffusion.DiffuseRows<kPairedRows>(gray, toneCurve, byDiffusion);
        else
            diffusion.DiffuseRows<1>(gray, toneCurve, byDiffusion);
        for (uint32_t r = 0; r < rows; ++r)
            if (!finishRow(y + r, byDiffusion[r])) return kInternal;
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
