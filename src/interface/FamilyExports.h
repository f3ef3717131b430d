// The machinery shared by the exported functions of every filter family.
//
// Each export does the same few things: check its pointer arguments in
// position order, turn a handle back into the family's object by a checked
// cast, run one filter operation, map the internal result, and never let an
// exception out.  The single-slot forms keep one handle per family and
// forward to the handle forms.  A family plugs in by naming its
// implementation class, which must expose `using HandleInterface = vVRX_…;`
// and a `Release()` operation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>

#include "TqVRX.h"
#include "core/HandleInterfaces.h"
#include "interface/ResultCode.h"

namespace vrx {

// One pointer argument of an export and its position, counted from 1.
struct PointerArg {
    uint32_t position;
    const void* pointer;
};

// VRX_ERR_ARG(n) for the first null argument in the order given, else 0.
inline uint32_t FirstNullArgument(std::initializer_list<PointerArg> args) {
    for (const PointerArg& arg : args)
        if (arg.pointer == nullptr) return VRX_ERR_ARG(arg.position);
    return VRX_OK;
}

// Runs one export body; an allocation failure surfaces as VRX_ERR_MEMORY and
// any other exception as VRX_ERR_OTHER.
template <typename Body>
uint32_t Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return VRX_ERR_MEMORY;
    } catch (...) {
        return VRX_ERR_OTHER;
    }
}

template <class Impl>
VRXHandle ToHandle(Impl* object) {
    vVRX_Handle* root = static_cast<typename Impl::HandleInterface*>(object);
    return reinterpret_cast<VRXHandle>(root);
}

// The object behind `handle`, or null for a null handle or one of another
// family.
template <class Impl>
Impl* FromHandle(VRXHandle handle) {
    if (handle == nullptr) return nullptr;
    return dynamic_cast<Impl*>(reinterpret_cast<vVRX_Handle*>(handle));
}

// The family's process-wide single-handle slot.  Unguarded by design: the
// single-slot forms are documented as not thread-safe.
template <class Impl>
inline VRXHandle g_slot = nullptr;

// `…New2` after its argument checks: allocate the object, publish the handle,
// then initialise it.  The handle is published before `init` runs so that a
// caller can delete an object whose initialisation failed.
template <class Impl, typename Init>
uint32_t CreateFilter(VRXHandle* outHandle, Init&& init) {
    *outHandle = nullptr;
    return Guarded([&]() -> uint32_t {
        Impl* object = new (std::nothrow) Impl();
        if (object == nullptr) return VRX_ERR_MEMORY;
        *outHandle = ToHandle(object);
        return MapResult(init(*object));
    });
}

// `…Do2` after its pointer checks (`argCode`, 0 when they passed): the
// handle check at `handlePosition`, then the page operation.
template <class Impl, typename Run>
uint32_t ProcessFilter(uint32_t argCode, VRXHandle handle, uint32_t handlePosition, Run&& run) {
    return Guarded([&]() -> uint32_t {
        if (argCode != VRX_OK) return argCode;
        Impl* object = FromHandle<Impl>(handle);
        if (object == nullptr) return VRX_ERR_ARG(handlePosition);
        return MapResult(run(*object));
    });
}

// `…Delete2`: release what the object holds, then destroy it.
template <class Impl>
uint32_t DeleteFilter(VRXHandle handle) {
    return Guarded([&]() -> uint32_t {
        Impl* object = FromHandle<Impl>(handle);
        if (object == nullptr) return VRX_ERR_ARG(1);
        const Result released = object->Release();
        delete object;
        return MapResult(released);
    });
}

// `…New`: once the arguments have passed their checks, a handle still in the
// slot is deleted first (the caller can no longer reach it), then the slot
// takes the new handle.
template <class Impl, typename New2>
uint32_t SlotNew(uint32_t argCode, New2&& callNew2) {
    if (argCode != VRX_OK) return argCode;
    if (g_slot<Impl> != nullptr) {
        DeleteFilter<Impl>(g_slot<Impl>);
        g_slot<Impl> = nullptr;
    }
    return callNew2(&g_slot<Impl>);
}

// `…Do`: forwards to the handle form with the slot's handle.
template <class Impl, typename Do2>
uint32_t SlotDo(Do2&& callDo2) {
    if (g_slot<Impl> == nullptr) return VRX_ERR_MEMORY;
    return callDo2(g_slot<Impl>);
}

// `…Delete`: deletes the slot's handle and empties the slot.
template <class Impl>
uint32_t SlotDelete() {
    if (g_slot<Impl> == nullptr) return VRX_ERR_MEMORY;
    const uint32_t result = DeleteFilter<Impl>(g_slot<Impl>);
    if (result == VRX_OK) g_slot<Impl> = nullptr;
    return result;
}

}  // namespace vrx
