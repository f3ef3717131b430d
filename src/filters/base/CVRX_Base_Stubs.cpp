// Temporary: analysis operations not yet built.
#include "filters/base/CVRX_Base.h"

namespace vrx {
Result CVRX_Base::FindPageFrame() { return kOk; }
Result CVRX_Base::ScanForFrame() { return kOk; }
Result CVRX_Base::StartFrameContour(uint64_t&, uint64_t&, const ScanRect&, uint32_t) { return kOk; }
Result CVRX_Base::TraceFrameContour(uint32_t, uint32_t, TraceState&) { return kOk; }
Result CVRX_Base::MarkFrameEdge() { return kOk; }
Result CVRX_Base::FindRegions() { return kOk; }
Result CVRX_Base::ScanForRegions() { return kOk; }
// Leaves x unchanged, so a scan loop that relies on this call to advance would not end.
Result CVRX_Base::StartRegionContour(uint64_t&, uint32_t, const ScanRect&, uint32_t) { return kOk; }
Result CVRX_Base::TraceRegionContour(uint32_t, uint32_t, TraceState&) { return kOk; }
Result CVRX_Base::CompactRegions() { return kOk; }
// Assigns no labels and leaves nextGroupLabel untouched.
Result CVRX_Base::GroupRegions() { return kOk; }
}  // namespace vrx
