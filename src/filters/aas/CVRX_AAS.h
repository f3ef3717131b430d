// AAS: 8-bit gray pages to 1-bit pages, text thresholded and pictures
// diffused.
//
// The page analysis of the base gives every pixel a class code, narrows the
// working rectangle to the inside of a page frame and groups the areas of
// dense detail.  The flat background then gives a dark point and a page
// threshold; each group is measured over the core of its areas and given a
// threshold and a treatment (Threshold, Mixed, Diffuse); and the page is
// written in three layers: the treatments inside the areas, the page
// threshold for high-variance pixels outside them, and a six-neighbour error
// diffusion through a tone curve for everything else.  The stages live in
// their own files: page threshold and tone curve, groups, binarization.
#pragma once

#include <cstdint>

#include "core/PageView.h"
#include "core/Result.h"
#include "filters/aas/AASParamRecord.h"
#include "filters/aas/AasToneCurve.h"
#include "filters/aas/GroupMeasure.h"
#include "filters/aas/GroupTally.h"
#include "filters/base/CVRX_Base.h"
#include "core/HandleInterfaces.h"
#include "platform/WorkBuffer.h"

namespace vrx {

class CVRX_AAS : public CVRX_Base, public vVRX_AAS {
public:
    using HandleInterface = vVRX_AAS;

    CVRX_AAS() = default;
    ~CVRX_AAS() override = default;

    // Set-up from the configuration array and the parameter file.
    Result Init(const uint32_t* cfg);
    // One page; the destination is written only by the last stage.
    Result Process(const uint8_t* src, uint8_t* dst, const PageView& page, int32_t brightness, int32_t contrast);
    // Frees the page's work buffers except the core boxes.  Always 0.
    Result Release();

    // Page threshold and tone curve (CVRX_AAS_PageThreshold.cpp).
    Result EstimatePageThreshold();
    Result BuildToneCurve(int32_t brightness, int32_t contrast);

    // Groups (CVRX_AAS_Groups.cpp).
    Result ClassifyGroups();
    // The same, measuring `batch` groups in each sweep of the cores.
    Result ClassifyGroups(uint32_t batch);
    // The groups measured in one sweep: as many as the budget holds.
    uint32_t MeasureBatch(uint32_t groups) const;
    // False when the core boxes cannot be held; they are then computed as
    // they are needed.
    bool MakeCoreBoxes();
    // Measures one group by walking its cores; kInternal for a code above 11.
    Result MeasureByBoxes(uint32_t label, GroupMeasure& measure) const;

    // Decisions, diffusion and packing (CVRX_AAS_Binarize.cpp).
    Result Binarize();

    // --- state; public so that tests can read every stage ---
    AASParamRecord aasParams;
    uint8_t pageThreshold = 0;
    uint8_t darkPoint = 0;
    WorkBuffer<uint8_t> groupThreshold;  // per group label
    WorkBuffer<uint8_t> groupMode;       // per group label: a GroupTreatment
    double coreShrink = 0.0;             // share of a region's width and height cut from each side
    WorkBuffer<RegionRecord> coreBoxes;  // the kept regions shrunk to their cores
    WorkBuffer<GroupTally> groupTallies;  // one batch of groups, while they are measured
    WorkBuffer<uint32_t> sweepRows;          // the sweep's owner row and core lists, meanwhile
    WorkBuffer<uint8_t> decisionMap;     // two bits per pixel
    ToneCurve toneCurve = {};
    WorkBuffer<int8_t> errorRows;        // three rows of diffusion errors

private:
    void StartPage();
    RegionRecord CoreBox(uint32_t i) const;
    Result MeasureSwept(uint32_t batch);
    void DecideGroup(uint32_t g, const GroupMeasure& m);
    Result DecideRegions();
    Result DecideRows();
};

}  // namespace vrx
