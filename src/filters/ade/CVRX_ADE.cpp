#include "filters/ade/CVRX_ADE.h"
namespace vrx {
Result CVRX_ADE::Init(const uint32_t* cfg) { return cfg == nullptr ? kInternal : kInvalid; }
Result CVRX_ADE::Process(const uint8_t*, uint8_t*, const VRXImageDesc&, int32_t, int32_t, int32_t) { return kInvalid; }
Result CVRX_ADE::Release() { return kOk; }
}  // namespace vrx
