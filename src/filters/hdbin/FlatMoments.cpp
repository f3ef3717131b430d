// Flat-region mean and variance test in the precision the region size needs.
#include "filters/hdbin/FlatMoments.h"

#include "filters/hdbin/RegionHistograms.h"

namespace vrx {

namespace {
__extension__ typedef unsigned __int128 uint128;

FlatMoments Exact(const uint32_t* h, uint32_t n, uint32_t limit) {
    uint64_t s1 = 0, s2 = 0;
    for (uint64_t i = 0; i < kHistogramLevels; ++i) {
        s1 += i * h[i];
        s2 += i * i * h[i];
    }
    // This is n^2 times the variance and cannot go below zero, so the unsigned subtraction never
    // wraps. One pixel each at levels 10 and 20 gives 2 * 500 - 30 * 30 = 100, which just reaches
    // the bound 4 * 25 for limit 25.
    const uint128 spread = static_cast<uint128>(n) * s2 - static_cast<uint128>(s1) * s1;
    // With n up to 2^24, n * n fits 64 bits, but its product with a 32-bit limit may not.
    const uint128 bound = static_cast<uint128>(uint64_t{n} * n) * limit;
    return {static_cast<uint32_t>(s1 / n), spread >= bound};
}

FlatMoments Approximate(const uint32_t* h, uint32_t n, uint32_t limit) {
    double s1 = 0.0, s2 = 0.0;
    for (uint32_t i = 0; i < kHistogramLevels; ++i) {
        s1 += static_cast<double>(i) * h[i];
        s2 += static_cast<double>(i * i) * h[i];
    }
    const double mean = s1 / n;
    return {static_cast<uint32_t>(mean), s2 / n - mean * mean >= limit};
}
}  // namespace

FlatMoments MeasureFlat(const uint32_t* h, uint32_t n, uint32_t varianceLimit) {
    return n <= kExactMomentPixels ? Exact(h, n, varianceLimit) : Approximate(h, n, varianceLimit);
}

}  // namespace vrx
