// The AAS family's exports: handle form and single-slot form.
#include "TqVRX.h"
#include "filters/aas/CVRX_AAS.h"
#include "interface/PageViewOf.h"
#include "interface/FamilyExports.h"

using vrx::CVRX_AAS;
using vrx::PointerArg;

extern "C" {

// Argument 2 is reserved and goes unchecked, so the checked positions are 1 and 3; when both are
// null, 1 is reported. A failed check leaves *outHandle untouched. Past the checks, a failing Init
// still leaves a handle there, which the caller has to pass to VRXAASDelete2.
TQVRX_API uint32_t VRXAASNew2(const uint32_t* cfg, void* /*reserved*/, VRXHandle* outHandle) {
    const uint32_t argCode = vrx::FirstNullArgument({PointerArg{1, cfg}, PointerArg{3, outHandle}});
    if (argCode != VRX_OK) return argCode;
    return vrx::CreateFilter<CVRX_AAS>(outHandle, [&](CVRX_AAS& aas) { return aas.Init(cfg); });
}

TQVRX_API uint32_t VRXAASDo2(const uint8_t* src, uint8_t* dst, const VRXImageDesc* desc, int32_t brightness,
                             int32_t contrast, VRXHandle handle) {
    const uint32_t argCode = vrx::FirstNullArgument({PointerArg{1, src}, PointerArg{2, dst}, PointerArg{3, desc}});
    // A non-zero argCode makes ProcessFilter return before it runs the lambda, so a null desc is
    // not dereferenced. The handle is argument 6, after the two integers.
    return vrx::ProcessFilter<CVRX_AAS>(argCode, handle, 6, [&](CVRX_AAS& aas) {
        return aas.Process(src, dst, vrx::PageViewOf(*desc), brightness, contrast);
    });
}

TQVRX_API uint32_t VRXAASDelete2(VRXHandle handle) { return vrx::DeleteFilter<CVRX_AAS>(handle); }

TQVRX_API uint32_t VRXAASNew(const uint32_t* cfg, void* reserved) {
    return vrx::SlotNew<CVRX_AAS>(vrx::FirstNullArgument({PointerArg{1, cfg}}),
                                  [&](VRXHandle* slot) { return VRXAASNew2(cfg, reserved, slot); });
}

TQVRX_API uint32_t VRXAASDo(const uint8_t* src, uint8_t* dst, const VRXImageDesc* desc, int32_t brightness,
                            int32_t contrast) {
    // The slot is tested before the pointers: with an empty slot the result is VRX_ERR_MEMORY even
    // if src is null.
    return vrx::SlotDo<CVRX_AAS>(
        [&](VRXHandle slot) { return VRXAASDo2(src, dst, desc, brightness, contrast, slot); });
}

TQVRX_API uint32_t VRXAASDelete(void) { return vrx::SlotDelete<CVRX_AAS>(); }

}  // extern "C"
