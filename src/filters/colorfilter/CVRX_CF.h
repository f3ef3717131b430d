// The colour filter: a 24-bit colour page becomes an 8-bit gray or a 1-bit
// page.
//
// Pixels whose hue lies in one preset colour of the record, or in the
// caller's hue ranges, are converted to gray with their own channel weights
// (after an optional re-toning through a knee or floor curve); all others
// with the record's ordinary weights; every gray value then goes through the
// caller's tone table.  The settings block chooses one of four paths: record
// 3 or record 4, one preset or up to five ranges.
//
// `mode` of the settings: 0 is refused; 1, 2, 4, 8, 16, 32 and 64 select one
// preset (indices 6, 5, 2, 1, 3, 4, 0 in that order); 1023 every hue; 32767
// every hue outside the caller's ranges; any other value the caller's ranges.
//
// The filter takes only the page geometry of the analysis base; its work
// buffers live for one page and are all released before Process returns.
#pragma once

#include <cstdint>

#include "core/HandleInterfaces.h"
#include "core/PageView.h"
#include "core/Result.h"
#include "filters/base/CVRX_Base.h"
#include "filters/colorfilter/CFBlocks.h"
#include "filters/colorfilter/CFPage.h"
#include "filters/colorfilter/CFRecords.h"
#include "platform/WorkBuffer.h"

namespace vrx {

constexpr uint32_t kModeInvalid = 0;

// Rows of a band of the colour copy and the gray rows.
constexpr uint32_t kBandRows = 32;
constexpr uint32_t kModeEveryHue = 1023;
constexpr uint32_t kModeComplement = 32767;

// Configuration elements the colour filter reads.
constexpr uint32_t kCfgSection = 0;
constexpr uint32_t kCfgResolution = 1;
constexpr uint32_t kCfgWeightSelect = 3;
constexpr uint32_t kCfgByteOrder = 4;

class CVRX_CF : public CVRX_Base, public vVRX_CF {
public:
    using HandleInterface = vVRX_CF;

    CVRX_CF() = default;
    ~CVRX_CF() override { Release(); }

    // Decodes the record the settings choose, then copies both blocks and the
    // configuration elements, even when the decode failed.
    Result Init(const uint32_t* cfg, const uint8_t* settingsBlock, const uint8_t* tablesBlock);
    // One page; the destination is written only when every stage succeeded.
    Result Process(const uint8_t* source, uint8_t* destination, const PageView& page, int32_t a0);
    // Frees every work buffer still held.  Always 0.
    Result Release();

    CFRecord3 record3;
    CFRecord4 record4;
    CFSettings settings{};
    CFTables tables{};
    uint32_t weightSelect = 0;
    uint32_t byteOrder = 0;
    uint32_t binThreshold = 0;

    WorkBuffer<uint8_t> presetMap;
    WorkBuffer<uint8_t> rangeMap;
    WorkBuffer<uint8_t> luma;
    WorkBuffer<uint8_t> colorCopy;  // one band of the page's pixels
    WorkBuffer<uint8_t> grayOut;    // one band of gray rows
    PageRanges ranges;     // the page's ranges, enabled flags and overlap
    CFPage planes;         // the stages' view of the buffers above

private:
    template <class Record>
    Result SinglePath(const Record& record, uint32_t presetIndex);
    template <class Record>
    Result MultiPath(const Record& record);
    template <class Record, typename ColourStages>
    void ConvertBands(const Record& record, ColourStages&& colourStages);

    Result Dispatch();
    bool AllocatePlane(WorkBuffer<uint8_t>& buffer, uint8_t*& plane);
    void FreePlane(WorkBuffer<uint8_t>& buffer, uint8_t*& plane);
    bool AllocateBands();
};

}  // namespace vrx
