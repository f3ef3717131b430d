// One pass of the variance filters over a page (see CVarianceRowPass.h).
#include "toolkit/stats/CVarianceRowPass.h"

namespace vrx {

// Moves a padded row window and two summed-area tables down the page in step and derives per-row
// sums and variances from them. Start must succeed first, since it allocates the row buffers and
// builds the tables; after that, ComputeRow serves the current page row and Advance goes to the
// next.
CVarianceRowPass::CVarianceRowPass(const CFilterVarianceFlag& owner, const uint8_t* source)
    : filter(owner),
      window(owner.width, owner.height, owner.stride, owner.border, source),
      values(owner.width, owner.height, owner.stride, owner.border),
      squares(owner.width, owner.height, owner.stride, owner.varianceRadius) {
    const uint32_t side = 2 * owner.varianceRadius + 1;
    const uint32_t pixels = side * side;
    // Variances stay scaled by the squared pixel count, so the limit is too: radius 1 and limit 20
    // give 20 * 9 * 9 = 1620.
    busyLimit = owner.varianceLimit * pixels * pixels;
    const uint32_t meanSide = 2 * owner.meanRadius + 1;
    meanPixels = meanSide * meanSide;
}

bool CVarianceRowPass::Start() {
    if (!window.IsReady() || values.Rows() == nullptr || squares.Rows() == nullptr) return false;
    if (!windowRows.Allocate(2 * filter.border + 1) || !sums.Allocate(filter.width) ||
        !variances.Allocate(filter.width) || !meanSums.Allocate(filter.width))
        return false;
    LoadTables(true);
    return true;
}

void CVarianceRowPass::LoadTables(bool build) {
    window.GetRows(windowRows.get(), filter.border);
    if (build)
        values.Build(windowRows.get());
    else
        values.Slide(windowRows.get());
    // The pointer array is reused, so the value table must have consumed its rows before this
    // narrower set replaces them.
    window.GetRows(windowRows.get(), filter.varianceRadius);
    if (build)
        squares.Build(windowRows.get());
    else
        squares.Slide(windowRows.get());
}

void CVarianceRowPass::Advance() {
    // The window moves first because Slide reads the new bottom row from it.
    window.Advance();
    LoadTables(false);
}

WindowTables CVarianceRowPass::Tables() {
    const uint32_t b = filter.border;
    const uint32_t v = filter.varianceRadius;
    const uint32_t m = filter.meanRadius;
    uint32_t* const* valueRows = values.Rows();
    uint32_t* const* squareRows = squares.Rows();
    // The value table spans the full border, so smaller windows are inset in rows and columns: b =
    // 5 and v = 2 take table rows 3 and 8 from column 3. The square table has radius v and needs
    // no inset.
    return WindowTables{valueRows[b - v] + (b - v), valueRows[b + v + 1] + (b - v), squareRows[0],
                        squareRows[2 * v + 1],      valueRows[b - m] + (b - m), valueRows[b + m + 1] + (b - m),
                        2 * v + 1,                  2 * m + 1};
}

void CVarianceRowPass::ComputeRow(RowSumsWanted wanted) {
    if (wanted == RowSumsWanted::kNone) return;
    const WindowTables t = Tables();
    filter.RowVariances(t.sumTop, t.sumBottom, t.squareTop, t.squareBottom, sums.get(), variances.get(),
                        t.varianceSide);
    if (wanted == RowSumsWanted::kVariancesAndMeans)
        filter.RowSums(t.meanTop, t.meanBottom, meanSums.get(), t.meanSide);
}

}  // namespace vrx
