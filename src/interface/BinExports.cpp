// The Bin family's exports: handle form and single-slot form.
//
// VRXBinDo2Ex checks its override record before its handle, applies the
// override, and only then hands the other arguments to VRXBinDo2, so an
// accepted override stays in the handle even when the page call then fails
// its own argument checks.
#include "TqVRX.h"
#include "filters/hdbin/CVRX_HDbin2.h"
#include "interface/BinOverride.h"
#include "interface/FamilyExports.h"
#include "interface/PageViewOf.h"

using vrx::CVRX_HDbin2;
using vrx::PointerArg;

namespace {
constexpr uint32_t kOverridePosition = 4;
constexpr uint32_t kDoHandlePosition = 4;
constexpr uint32_t kDoExHandlePosition = 5;
}  // namespace

extern "C" {

TQVRX_API uint32_t VRXBinNew2(const uint32_t* cfg, void* /*reserved*/, VRXHandle* outHandle) {
    const uint32_t argCode = vrx::FirstNullArgument({PointerArg{1, cfg}, PointerArg{3, outHandle}});
    if (argCode != VRX_OK) return argCode;
    return vrx::CreateFilter<CVRX_HDbin2>(outHandle, [&](CVRX_HDbin2& bin) { return bin.Init(cfg); });
}

TQVRX_API uint32_t VRXBinDo2(uint8_t* src, uint8_t* dst, const VRXImageDesc* desc, VRXHandle handle) {
    const uint32_t argCode = vrx::FirstNullArgument(
        {PointerArg{1, src}, PointerArg{2, dst}, PointerArg{3, desc}});
    return vrx::ProcessFilter<CVRX_HDbin2>(argCode, handle, kDoHandlePosition, [&](CVRX_HDbin2& bin) {
        return bin.Process(src, dst, vrx::PageViewOf(*desc));
    });
}

TQVRX_API uint32_t VRXBinDo2Ex(uint8_t* src, uint8_t* dst, const VRXImageDesc* desc,
                               const VRXBinOverride* override, VRXHandle handle) {
    const uint32_t overrideCode = vrx::FirstNullArgument({PointerArg{kOverridePosition, override}});
    const uint32_t applied = vrx::ProcessFilter<CVRX_HDbin2>(
        overrideCode, handle, kDoExHandlePosition, [&](CVRX_HDbin2& bin) -> vrx::Result {
            vrx::HDbinOverride change;
            if (!vrx::UnpackBinOverride(override, change)) return vrx::kInvalid;
            bin.ApplyOverride(change);
            return vrx::kOk;
        });
    if (applied == VRX_ERR_PARAM) return VRX_ERR_ARG(kOverridePosition);
    if (applied != VRX_OK) return applied;
    return VRXBinDo2(src, dst, desc, handle);
}

TQVRX_API uint32_t VRXBinDelete2(VRXHandle handle) { return vrx::DeleteFilter<CVRX_HDbin2>(handle); }

TQVRX_API uint32_t VRXBinNew(const uint32_t* cfg, void* reserved) {
    return vrx::SlotNew<CVRX_HDbin2>(vrx::FirstNullArgument({PointerArg{1, cfg}}),
                                     [&](VRXHandle* slot) { return VRXBinNew2(cfg, reserved, slot); });
}

TQVRX_API uint32_t VRXBinDo(uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
    return vrx::SlotDo<CVRX_HDbin2>([&](VRXHandle slot) { return VRXBinDo2(src, dst, desc, slot); });
}

TQVRX_API uint32_t VRXBinDelete(void) { return vrx::SlotDelete<CVRX_HDbin2>(); }

}  // extern "C"
