// Tone table of the ADE filter from the page's histograms.
//
// Both variants count the luminance histogram of the (treated) plane and
// build the curve from its statistics.  The 24-bit variant also counts the
// two colour-difference histograms: when the background peak is clearly
// coloured the page gets a curve of its own and 128 more sharpening strength.
// That raise belongs to this page only and is kept outside the parameter
// record, so it never accumulates over a batch of pages.
#include <algorithm>

#include "filters/ade/AdeToneCurve.h"
#include "filters/ade/CVRX_ADE.h"

namespace vrx {

namespace {
constexpr int32_t kColouredSharpenRaise = 128;
constexpr uint32_t kSubHistograms = 4;  // spreads repeated levels over separate counters

void CountLuma(const uint8_t* plane, size_t count, Histogram& histogram) {
    uint32_t partial[kSubHistograms][kCurveLevels] = {};
    size_t i = 0;
    for (; i + kSubHistograms <= count; i += kSubHistograms)
        for (uint32_t k = 0; k < kSubHistograms; ++k) ++partial[k][plane[i + k]];
    for (; i < count; ++i) ++partial[0][plane[i]];
    for (uint32_t level = 0; level < kCurveLevels; ++level) {
        uint32_t sum = 0;
        for (uint32_t k = 0; k < kSubHistograms; ++k) sum += partial[k][level];
        histogram[level] = sum;
    }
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
    uint32_t partial[kSubHistograms][kMostBins] = {};
    auto bin = [&](int16_t v) { return static_cast<size_t>(std::clamp(v + centre, 0, last)); };
    size_t i = 0;
    for (; i + kSubHistograms <= count; i += kSubHistograms)
        for (uint32_t k = 0; k < kSubHistograms; ++k) ++partial[k][bin(plane[i + k])];
    for (; i < count; ++i) ++partial[0][bin(plane[i])];
    for (int32_t b = 0; b <= last; ++b) {
        uint32_t sum = 0;
        for (uint32_t k = 0; k < kSubHistograms; ++k) sum += partial[k][b];
        histogram[b] = sum;
    }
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
