// Mean and variance test of a flat region from its 256-level histogram.
//
// The test n * S2 - S1^2 >= n^2 * limit never divides.  Up to 16,777,216
// pixels it is exact in integers (128-bit products where the limit could
// make 64 bits overflow); larger regions use double precision, comparing
// S2 / n - (S1 / n)^2 with the limit.
#pragma once

#include <cstdint>

namespace vrx {

constexpr uint64_t kExactMomentPixels = 16777216;

struct FlatMoments {
    uint32_t mean;  // S1 / n, truncated
    bool varied;    // variance >= limit
};

// h: 256 counts summing to n (n > 0).
FlatMoments MeasureFlat(const uint32_t* h, uint32_t n, uint32_t varianceLimit);

}  // namespace vrx
