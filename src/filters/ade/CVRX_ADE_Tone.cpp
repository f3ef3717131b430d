// Tone table of the ADE filter from the page's histograms.
//
// Both variants count the luminance histogram of the (treated) plane and
// build the curve from its statistics.  The 24-bit variant also counts the
// two colour-difference histograms: when the background peak is clearly
// coloured the page gets a curve of its own and 128 more sharpening strength.
// That raise belongs to this page only and is kept outside the parameter
// record, so it never accumulates over a batch of pages.
#include <algorithm>
#include <iterator>

#include "filters/ade/AdeToneCurve.h"
#include "filters/ade/CVRX_ADE.h"
#include "toolkit/stats/InterleavedCounts.h"

namespace vrx {

namespace {
constexpr int32_t kColouredSharpenRaise = 128;

void CountLuma(const uint8_t* plane, size_t count, Histogram& histogram) {
    InterleavedCounts<kCurveLevels> counts;
    counts.Add(plane, count);
    std::fill(std::begin(histogram), std::end(histogram), 0u);
    counts.AddTo(histogram, kCurveLevels);
}

// Counts differences in -maxMagnitude .. maxMagnitude at index value +
// maxMagnitude, into `bins` = 2 * maxMagnitude + 1 counters.  The mode's
// weights keep every difference in that range; a value outside it (a handle
// whose set-up failed before the colour constants were set) counts at the
// nearest end instead of outside the buffer.
void CountDifferences(const int16_t* plane, size_t count, uint32_t maxMagnitude, uint32_t* histogram) {
    constexpr int32_t kLargestMagnitude = 255;
    constexpr size_t kMostBins = 2 * kLargestMagnitude + 1;
    const int32_t centre = static_cast<int32_t>(std::min<uint32_t>(maxMagnitude, kLargestMagnitude));
    const int32_t last = 2 * centre;
    InterleavedCounts<kMostBins> counts;
    counts.Add(plane, count, [&](int16_t v) { return static_cast<size_t>(std::clamp(v + centre, 0, last)); });
    std::fill(histogram, histogram + last + 1, 0u);
    counts.AddTo(histogram, static_cast<size_t>(last) + 1);
}
}  // namespace

Result CVRX_ADE::BuildTone8(int32_t brightness, int32_t contrast, int32_t gammaSwitch) {
    Histogram histogram;
    CountLuma(luma.get(), PixelCount(), histogram);
    const LumaStatistics stats = ReadLumaStatistics(histogram, width, height);
    MakeToneTable(stats, param, nullptr, brightness, contrast, gammaSwitch, toneTable);
    pageSharpenStrength = param.sharpenStrength;
    return kOk;
}

Result CVRX_ADE::BuildTone24(int32_t brightness, int32_t contrast, int32_t gammaSwitch) {
    Histogram histogram;
    CountLuma(luma.get(), PixelCount(), histogram);
    const LumaStatistics stats = ReadLumaStatistics(histogram, width, height);

    const uint32_t cbBins = 2 * colour.maxCb + 1;
    const uint32_t crBins = 2 * colour.maxCr + 1;
    WorkBuffer<uint32_t> cbCounts;
    WorkBuffer<uint32_t> crCounts;
    if (!cbCounts.Allocate(cbBins)) return kOutOfMemory;
    if (!crCounts.Allocate(crBins)) return kOutOfMemory;
    CountDifferences(cbPlane.get(), PixelCount(), colour.maxCb, cbCounts.get());
    CountDifferences(crPlane.get(), PixelCount(), colour.maxCr, crCounts.get());
    const ColourPeaks peaks{PeakIndex(cbCounts.get(), cbBins), PeakIndex(crCounts.get(), crBins),
                            static_cast<int32_t>(colour.maxCb), static_cast<int32_t>(colour.maxCr)};
    cbCounts.Reset();
    crCounts.Reset();

    const TonePoint point = MakeToneTable(stats, param, &peaks, brightness, contrast, gammaSwitch, toneTable);
    pageSharpenStrength = param.sharpenStrength + (point.colouredBackground ? kColouredSharpenRaise : 0);
    return kOk;
}

}  // namespace vrx
