// Shape test of a traced region outline.
//
// The detail inside the outline is estimated from the traced extents: the
// detailed pixels between the topmost and bottommost outline point of each
// sampled column, scaled up by the sampling, and the same by rows; the
// smaller estimate counts.  Detail that fits in an L-shaped band about a
// millimetre wide and covers at most 35 % of the box makes the region
// hollow.  A hollow region is cut across, column by column and row by row
// between its extents: cross-sections that are mostly one dark-light step
// make it an edge between two areas (rejected), mostly a thin dark or light
// stripe a line, which is kept unless much of its box is mid-tone.
#pragma once

#include "filters/base/CVRX_Base.h"

namespace vrx {

// Sets the record's kind and returns whether the region is kept.  The
// extent arrays hold the outline just traced.
bool KeepRegionShape(const CVRX_Base& base, RegionRecord& record);

// The hollow test alone: whether the smaller of the two detail estimates
// fits the millimetre band and covers at most 35 % of the box.  The column
// estimate is counted only as far as the decision needs it.
bool IsHollowRegion(const CVRX_Base& base, const RegionRecord& record);

}  // namespace vrx
