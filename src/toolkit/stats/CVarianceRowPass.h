// One top-to-bottom pass of the variance filters over a page.
//
// Holds what a pass builds: the replicated row window (border b), the value
// table (radius b) and the square table (radius v), and the row buffers of
// window sums.  Per page row it gives, for every pixel x, the sum S and
// Nv * Q - S^2 of the variance window and, on request, the sum of the mean
// window, each from four table reads:
//  - variance window: value-table rows b-v and b+v+1 at columns x + (b-v) and
//    x + (b-v) + 2v+1; square-table rows 0 and 2v+1 at columns x, x + 2v+1;
//  - mean window: value-table rows b-m and b+m+1 at columns x + (b-m) and
//    x + (b-m) + 2m+1.
// A pass either fills row buffers with these sums (Variances, MeanSums) or
// hands its row work the table rows themselves (Tables), so that the work
// forms the sums in its own loop without storing them.  Start fails (false)
// when any table, window or row buffer is missing, so no pass ever reads
// through a null buffer.
#pragma once

#include <cstdint>

#include "platform/WorkBuffer.h"
#include "toolkit/stats/CFilterVarianceFlag.h"
#include "toolkit/stats/CIntegralImage.h"
#include "toolkit/stats/CIntegralSqImage.h"
#include "toolkit/stats/CReplicateBorder.h"

namespace vrx {

// The table rows of one page row's window sums, each already moved to the
// window's first column: for pixel x a box sum is
// bottom[x + side] - bottom[x] - top[x + side] + top[x].
struct WindowTables {
    const uint32_t* sumTop;      // value table, variance window
    const uint32_t* sumBottom;
    const uint32_t* squareTop;   // square table, variance window
    const uint32_t* squareBottom;
    const uint32_t* meanTop;     // value table, mean window
    const uint32_t* meanBottom;
    uint32_t varianceSide;       // 2v + 1
    uint32_t meanSide;           // 2m + 1
};

// What a pass computes into its row buffers before each row's work.
enum class RowSumsWanted : uint8_t { kNone, kVariances, kVariancesAndMeans };

class CVarianceRowPass {
public:
    CVarianceRowPass(const CFilterVarianceFlag& filter, const uint8_t* source);
    CVarianceRowPass(const CVarianceRowPass&) = delete;
    CVarianceRowPass& operator=(const CVarianceRowPass&) = delete;

    // Runs rowWork(y) for every page row y, top to bottom, with that row's
    // tables and the wanted row buffers ready; false, before any row, when
    // a buffer is missing.
    template <typename RowWork>
    bool ForEachRow(RowSumsWanted wanted, RowWork&& rowWork) {
        if (!Start()) return false;
        for (uint32_t y = 0; y < filter.height; ++y) {
            ComputeRow(wanted);
            rowWork(y);
            if (y + 1 < filter.height) Advance();
        }
        return true;
    }

    // The table rows of the current page row's window sums.
    WindowTables Tables();

    // varianceOut of the current row: Nv * Q - S^2 per pixel.
    const uint32_t* Variances() const { return variances.get(); }
    // Mean-window sums of the current row.
    const uint32_t* MeanSums() const { return meanSums.get(); }
    // limit * Nv^2: a pixel is busy when its variance entry reaches it.
    uint32_t BusyLimit() const { return busyLimit; }
    // Nm: pixels of the mean window.
    uint32_t MeanPixels() const { return meanPixels; }

private:
    // Builds both tables on the window centred on row 0; false when a
    // buffer is missing.
    bool Start();
    // The wanted window sums of the current row into the row buffers.
    void ComputeRow(RowSumsWanted wanted);
    // Centres the window on the next row.
    void Advance();
    void LoadTables(bool build);

    const CFilterVarianceFlag& filter;
    CReplicateBorder window;
    CIntegralImage values;
    CIntegralSqImage squares;
    WorkBuffer<const uint8_t*> windowRows;  // GetRows output, 2b + 1 entries
    WorkBuffer<uint32_t> sums;
    WorkBuffer<uint32_t> variances;
    WorkBuffer<uint32_t> meanSums;
    uint32_t busyLimit;
    uint32_t meanPixels;
};

}  // namespace vrx
