// Percentile level of a region histogram.
#include "filters/hdbin/RegionHistograms.h"

namespace vrx {

namespace {
constexpr double kInt64Limit = 9.2e18;  // well inside the int64 range

int64_t TruncToInt64(double v) {
    if (!(v == v)) return 0;
    if (v >= kInt64Limit) return INT64_MAX;
    if (v <= -kInt64Limit) return INT64_MIN;
    return static_cast<int64_t>(v);
}
}  // namespace

uint32_t PercentileLevel(const uint32_t* h, uint64_t n, double ratio) {
    const int64_t target = TruncToInt64(static_cast<double>(n) * ratio);
    int64_t sum = 0;
    for (uint32_t level = 0; level + 1 < kHistogramLevels; ++level) {
        sum += h[level];
        if (sum > target) return level;
    }
    return kHistogramLevels - 1;
}

}  // namespace vrx
