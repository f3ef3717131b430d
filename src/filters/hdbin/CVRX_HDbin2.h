// HD binarization: an 8-bit gray page becomes a 1-bit page.
//
// The page background is levelled in place, every pixel is flagged as flat
// or as the dark or light side of an edge by its local variance, and the
// flags are labelled into edge and flat regions.  Regions are nested into a
// tree by enclosure and given thresholds: edge regions from the light side
// of their edges, flat regions from the edges they hold, their ancestors or
// their own histogram; flat thresholds may then be made common to the page
// or to each tree.  Each region's pixels are written against its threshold,
// and small specks of the finished page are removed.  Process mode 3
// replaces the region stages by a local mean and variance test.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/HandleInterfaces.h"
#include "core/PageView.h"
#include "filters/hdbin/FlatMoments.h"
#include "filters/hdbin/HDbinOverride.h"
#include "filters/hdbin/HDbinParamRecord.h"
#include "filters/hdbin/HDbinSettings.h"
#include "filters/hdbin/LightBits.h"
#include "filters/hdbin/RegionHistograms.h"
#include "filters/hdbin/RunOwners.h"
#include "filters/hdbin/TImgRectPlus.h"
#include "core/PixelLimits.h"
#include "core/Result.h"
#include "platform/CountedHeap.h"
#include "platform/WorkBuffer.h"
#include "toolkit/labeling/RunSpan.h"
#include "toolkit/labeling/TResultVector.h"

namespace vrx {

class CVRX_HDbin2 : public vVRX_HDbin {
public:
    using HandleInterface = vVRX_HDbin;
    using Region = TImgRectPlus<unsigned int>;
    using RegionVector = TResultVector<Region>;
    using RowIndex = CountedVector<Region*>;

    CVRX_HDbin2() = default;
    CVRX_HDbin2(const CVRX_HDbin2&) = delete;
    CVRX_HDbin2& operator=(const CVRX_HDbin2&) = delete;
    ~CVRX_HDbin2() override;

    // Set-up from the configuration array (element 0 parameter set, element
    // 1 resolution): both parameter records, the settings file, the tone table.
    Result Init(const uint32_t* cfg);
    // Applies a caller's per-call changes to the settings; they stay for
    // the pages that follow.
    void ApplyOverride(const HDbinOverride& change);
    // One page; the source is levelled in place.  The destination's pixel
    // bytes are written only when the call succeeds, the bytes after them
    // never.
    Result Process(uint8_t* src, uint8_t* dst, const PageView& page);
    // Frees the kept buffers; always kOk.
    Result Release();

    // --- stages of a process call (in call order) ---
    Result LevelBackground();
    void AdjustForCall();
    Result BinarizeLocally();
    Result FlagAndLabel();
    // Row indexes, nesting, MarkSmall to InheritThresholds below.
    void ThresholdRegions();
    RowIndex BuildRowIndex(RegionVector& regions) const;
    void Nest(RegionVector& inner, RegionVector& outer, const RowIndex& outerIndex) const;
    void MarkSmall();
    void EdgeThresholds(RegionHistograms& edgeHistograms);
    void FlatStatistics(RegionHistograms& flatHistograms);
    void FlatThresholds(RegionHistograms& flatHistograms, const RegionHistograms& edgeHistograms);
    void SharedThresholdPage(const RegionHistograms& misfitTables);
    void SharedThresholdTree(const RegionHistograms& misfitTables);
    void InheritThresholds(RegionVector& regions, int32_t defaultLevel) const;
    // One region's pixels, run by run.
    void WriteRegion(const Region& region) const;
    // Clears the 1-bit page, writes every region (in page order when their
    // runs share one arena) and gives the regions back.
    void WriteRegions();
    Result ReduceNoise();

    // --- state; public so that stages can be driven one by one ---
    uint32_t width = 0;
    uint32_t height = 0;
    size_t srcRowBytes = 0;
    size_t dstRowBytes = 0;  // of dstPixels
    uint16_t srcBitCount = 0;
    uint16_t dstBitCount = 0;
    uint32_t resolution = 0;
    uint8_t* srcPixels = nullptr;
    // The 1-bit page the stages write: during a process call the call's own
    // page of pixel bytes only (see Process), null after it.
    uint8_t* dstPixels = nullptr;
    // Kept by the handle for its next page of the same size, which then maps
    // no fresh zero pages for them (each stage writes every byte before
    // reading it): the flag image and the 1-bit page the stages write.  The
    // flag image first holds the copy of the page before levelling, which
    // the flags replace row by row.
    WorkBuffer<uint8_t> flagImage;
    WorkBuffer<uint8_t> output;
    int32_t defaultThreshold = 0;
    uint8_t mixedPage = 0;
    HDbinParamRecord params;
    HDbinToneCurve curve;
    HDbinSettings settings;
    uint32_t noiseStep = 0;
    uint8_t levelBackground = 1;
    // The regions of the page being processed; given back once its pixels
    // are written (and on failure).
    RegionVector edgeRegions;
    RegionVector flatRegions;
    RegionVector smallEdgeRegions;
    RegionVector smallFlatRegions;
    // The region of every run node, while the regions' runs share one arena
    // (from the thresholds to the output); the four vectors are numbered one
    // after another.
    std::optional<RunOwners> runOwners;
    uint8_t toneTable[kGrayLevels] = {};

    // Per-call values derived from params and settings (AdjustForCall); the
    // decoded params.noiseArea is the base and never changes.
    int32_t noiseArea = 0;

private:
    void ReadSettings(const class CProperty& property);
    void CountFlatHistograms(RegionHistograms& histograms, CountedVector<FlatMoments>& moments);
    size_t LargestFlatRegion() const;
    void MarkOwnersBut(uint32_t kept);
    uint32_t EdgeLimit() const;
    Result RunStages();
    size_t BinaryRowBytes() const { return static_cast<size_t>(PixelRowBytes(width, kBitsBinary)); }
    void ClearRegions();
    LightLevels LowestLight(const Region& region) const;
    void WriteRun(const RunSpan& run, const LightLevels& lowest, bool flat) const;
    const RunSpanArena* SharedArena() const;
    uint32_t FlatOwner(uint32_t flatIndex) const { return static_cast<uint32_t>(edgeRegions.size()) + flatIndex; }
    // The four region vectors in the order that numbers the run owners.
    std::array<RegionVector*, 4> AllRegions() { return {&edgeRegions, &flatRegions, &smallEdgeRegions, &smallFlatRegions}; }
    std::array<const RegionVector*, 4> AllRegions() const {
        return {&edgeRegions, &flatRegions, &smallEdgeRegions, &smallFlatRegions};
    }
    uint32_t RegionCount() const;
    void WriteInArenaOrder(const RunSpanArena& arena);
};

}  // namespace vrx
