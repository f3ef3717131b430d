// The ColorFilter family's exports: handle form and single-slot form.
//
// The create call also takes the caller's settings and table blocks, which
// the filter copies; its out-handle is argument 5 and reported as 517.
#include "TqVRX.h"
#include "filters/colorfilter/CVRX_CF.h"
#include "interface/FamilyExports.h"
#include "interface/PageViewOf.h"

using vrx::CVRX_CF;
using vrx::PointerArg;

namespace {

// The reserved pointer is argument 4 and is not checked, hence the jump from 3 to 5 in the list of
// checks.
constexpr uint32_t kOutHandlePosition = 5;  // reported as 517
// The three pointers and a0 come before the handle.
constexpr uint32_t kDoHandlePosition = 5;

// No length goes along with the pointer, so the caller's block must be at least as long as what
// Init reads from it.
const uint8_t* Bytes(const void* block) { return static_cast<const uint8_t*>(block); }

}  // namespace

extern "C" {

// The first null pointer in position order decides the code, and *outHandle is written only after
// all four have passed. If Init then fails, the handle remains valid for VRXColorFilterDelete2 and
// has to be released through it.
TQVRX_API uint32_t VRXColorFilterNew2(const uint32_t* cfg, const void* settings, const void* table,
                                      void* /*reserved*/, VRXHandle* outHandle) {
    const uint32_t argCode = vrx::FirstNullArgument(
        {PointerArg{1, cfg}, PointerArg{2, settings}, PointerArg{3, table}, PointerArg{kOutHandlePosition, outHandle}});
    if (argCode != VRX_OK) return argCode;
    return vrx::CreateFilter<CVRX_CF>(
        outHandle, [&](CVRX_CF& cf) { return cf.Init(cfg, Bytes(settings), Bytes(table)); });
}

TQVRX_API uint32_t VRXColorFilterDo2(const uint8_t* src, uint8_t* dst, const VRXImageDesc* desc, int32_t a0,
                                     VRXHandle handle) {
    const uint32_t argCode =
        vrx::FirstNullArgument({PointerArg{1, src}, PointerArg{2, dst}, PointerArg{3, desc}});
    return vrx::ProcessFilter<CVRX_CF>(argCode, handle, kDoHandlePosition,
                                       [&](CVRX_CF& cf) { return cf.Process(src, dst, vrx::PageViewOf(*desc), a0); });
}

// The object is deleted even when its Release returns an error, so that code does not mean the
// handle can be used again. A null handle or one of another family is refused as argument 1.
TQVRX_API uint32_t VRXColorFilterDelete2(VRXHandle handle) { return vrx::DeleteFilter<CVRX_CF>(handle); }

TQVRX_API uint32_t VRXColorFilterNew(const uint32_t* cfg, const void* settings, const void* table,
                                     void* reserved) {
    // All three blocks are checked here, ahead of SlotNew, because SlotNew deletes the current
    // filter before VRXColorFilterNew2 repeats the checks. A null table therefore leaves the
    // current filter in place.
    const uint32_t argCode =
        vrx::FirstNullArgument({PointerArg{1, cfg}, PointerArg{2, settings}, PointerArg{3, table}});
    return vrx::SlotNew<CVRX_CF>(
        argCode, [&](VRXHandle* slot) { return VRXColorFilterNew2(cfg, settings, table, reserved, slot); });
}

TQVRX_API uint32_t VRXColorFilterDo(const uint8_t* src, uint8_t* dst, const VRXImageDesc* desc, int32_t a0) {
    return vrx::SlotDo<CVRX_CF>([&](VRXHandle slot) { return VRXColorFilterDo2(src, dst, desc, a0, slot); });
}

TQVRX_API uint32_t VRXColorFilterDelete(void) { return vrx::SlotDelete<CVRX_CF>(); }

}  // extern "C"
