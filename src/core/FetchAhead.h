// A hint to bring the cache line at an address in before it is read.
//
// Walks whose next addresses are known a few steps early (runs on rows far
// apart) issue it for the rows ahead; it has no effect on any result.
#pragma once

namespace vrx {

inline void FetchAhead(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace vrx
