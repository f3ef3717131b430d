// The checks in the order they are applied; the first failure rejects the
// record.  The limit pairs are compared with the signedness they have in the
// file, not with that of the fields that hold them.
#include "filters/aas/AasRecordCheck.h"

#include <cstdint>

namespace vrx {

namespace {
template <typename T>
bool Ascending(T a, T b) {
    return a <= b;
}
template <typename T, typename... Rest>
bool Ascending(T a, T b, Rest... rest) {
    return a <= b && Ascending(b, rest...);
}
}  // namespace

bool AasRecordAccepted(const AASParamRecord& r) {
    const AASParamRecord& c = r;
    return Ascending(static_cast<int32_t>(c.lowVariance), static_cast<int32_t>(c.highVariance)) &&
           Ascending(static_cast<int16_t>(c.darkLimit), static_cast<int16_t>(c.lightLimit)) &&
           Ascending(c.lightRatioLow, c.lightRatioHigh) &&
           Ascending(r.highShare1, r.highShare2, r.highShare3, r.highShare4) &&
           Ascending(r.mediumShare1, r.mediumShare2, r.mediumShare3) &&
           Ascending(r.flatShare1, r.flatShare2, r.flatShare3) &&
           Ascending(r.darkMean1, r.darkMean2, r.darkMean3) &&
           Ascending(r.lightMean1, r.lightMean2, r.lightMean3) &&
           Ascending(kCorePercentMin, c.corePercent, kCorePercentMax);
}

}  // namespace vrx
