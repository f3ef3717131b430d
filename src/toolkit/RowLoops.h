// Integer loops over the pixels of a row, run at the processor's level.
//
// A pixel loop is written once as a plain function (VRX_PIXEL_LOOP) and
// called through RunPixelLoop<Loop>(arguments): where AVX2 loops are built,
// the call runs a copy of the loop compiled for AVX2 when the active level
// is kAvx2, and the plain build otherwise.  The compiler vectorises both;
// integer arithmetic gives the same results in each.  The choice is one
// branch per call on the level detected at load (core/CpuLevel.h), so it
// works in every binary format, the Windows DLL included.
#pragma once

#include <utility>

#include "core/CpuLevel.h"

// The loop is inlined into each build of its caller.
#if defined(__GNUC__) || defined(__clang__)
#define VRX_PIXEL_LOOP inline __attribute__((always_inline))
#else
#define VRX_PIXEL_LOOP inline
#endif

namespace vrx {

namespace row_loops_detail {
#ifdef VRX_AVX2_LOOPS
template <auto Loop, class... Args>
VRX_TARGET_AVX2 decltype(auto) RunAvx2(Args&&... args) {
    return Loop(std::forward<Args>(args)...);
}
#endif
}  // namespace row_loops_detail

template <auto Loop, class... Args>
inline decltype(auto) RunPixelLoop(Args&&... args) {
#ifdef VRX_AVX2_LOOPS
    if (ActiveCpuLevel() == CpuLevel::kAvx2) return row_loops_detail::RunAvx2<Loop>(std::forward<Args>(args)...);
#endif
    return Loop(std::forward<Args>(args)...);
}

}  // namespace vrx
