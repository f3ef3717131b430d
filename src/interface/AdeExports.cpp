// The ADE family's exports: handle form and single-slot form.
#include "TqVRX.h"
#include "filters/ade/CVRX_ADE.h"
#include "interface/FamilyExports.h"
#include "interface/PageViewOf.h"

using vrx::CVRX_ADE;
using vrx::PointerArg;

extern "C" {

// Once the object is allocated its handle is stored before Init reads cfg, so an error code can
// come with a non-null handle that still needs VRXADEDelete2. Only a failed allocation leaves null
// there.
TQVRX_API uint32_t VRXADENew2(const uint32_t* cfg, void* /*reserved*/, VRXHandle* outHandle) {
    const uint32_t argCode = vrx::FirstNullArgument({PointerArg{1, cfg}, PointerArg{3, outHandle}});
    if (argCode != VRX_OK) return argCode;
    return vrx::CreateFilter<CVRX_ADE>(outHandle, [&](CVRX_ADE& ade) { return ade.Init(cfg); });
}

TQVRX_API uint32_t VRXADEDo2(const uint8_t* src, uint8_t* dst, const VRXImageDesc* desc,
                             int32_t brightness, int32_t contrast, int32_t gammaSwitch,
                             VRXHandle handle) {
    const uint32_t argCode = vrx::FirstNullArgument(
        {PointerArg{1, src}, PointerArg{2, dst}, PointerArg{3, desc}});
    // Three integers take positions 4 to 6, which puts the handle at 7. Pointer errors win over a
    // bad handle, because argCode is looked at first.
    return vrx::ProcessFilter<CVRX_ADE>(argCode, handle, 7, [&](CVRX_ADE& ade) {
        return ade.Process(src, dst, vrx::PageViewOf(*desc), brightness, contrast, gammaSwitch);
    });
}

TQVRX_API uint32_t VRXADEDelete2(VRXHandle handle) { return vrx::DeleteFilter<CVRX_ADE>(handle); }

TQVRX_API uint32_t VRXADENew(const uint32_t* cfg, void* reserved) {
    // cfg is tested before the slot is touched, so a null cfg keeps the earlier filter usable.
    // With a valid cfg that filter is deleted first, and a creation that then fails does not bring
    // it back.
    return vrx::SlotNew<CVRX_ADE>(vrx::FirstNullArgument({PointerArg{1, cfg}}),
                                  [&](VRXHandle* slot) { return VRXADENew2(cfg, reserved, slot); });
}

TQVRX_API uint32_t VRXADEDo(const uint8_t* src, uint8_t* dst, const VRXImageDesc* desc,
                            int32_t brightness, int32_t contrast, int32_t gammaSwitch) {
    return vrx::SlotDo<CVRX_ADE>([&](VRXHandle slot) {
        return VRXADEDo2(src, dst, desc, brightness, contrast, gammaSwitch, slot);
    });
}

TQVRX_API uint32_t VRXADEDelete(void) { return vrx::SlotDelete<CVRX_ADE>(); }

}  // extern "C"
