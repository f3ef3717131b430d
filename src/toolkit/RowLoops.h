// Build variants of integer loops over the pixels of a row.
//
// The compiler vectorises these loops.  Where the toolchain can choose a
// variant when the library is loaded (ELF targets with GCC or Clang on
// x86-64), they are also built for AVX2, whose wider registers and 32-bit
// multiplies suit them; the generic variant serves every other processor
// (and is the only one built with VRX_NO_SIMD).  Integer arithmetic gives the
// same results in every variant.  Clang does not clone templates, so the
// attribute goes on plain functions only.
#pragma once

// Hand-written SSE2 paths: SSE2 is part of every x86-64 target.  VRX_NO_SIMD
// selects the portable loops, which give the same results.
#if (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)) && !defined(VRX_NO_SIMD)
#define VRX_SSE2 1
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VRX_NO_SIMD)
#define VRX_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VRX_PIXEL_LOOP
#endif
