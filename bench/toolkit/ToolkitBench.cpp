// Toolkit benchmarks on a synthetic A4 text page at 300 dpi: the edge flags
// (FlagByExtremes, radii 3 and 3), labeling of that flag image into regions
// (LabelSplit), speck search on the thresholded 1-bit page (LabelSmall, and
// LabelSmallInPassing of the dark class, and the small-component finder as
// the noise reduction runs it), and the local binarizer (Binarize) for
// reference; and speck search on pages of combs at 300 and 600 dpi, whose
// rows hold thousands of merges.
#include <benchmark/benchmark.h>

#include <vector>

#include "SyntheticPage.h"
#include "toolkit/labeling/CLabelingBW.h"
#include "toolkit/labeling/CLabelingFlag.h"
#include "toolkit/labeling/SmallComponentFinder.h"
#include "toolkit/stats/CFilterVarianceBin.h"
#include "toolkit/stats/CFilterVarianceFlag.h"

namespace {

using namespace vrx;

constexpr uint32_t kRadius = 3;
constexpr uint32_t kEdgeVariance = 100;    // gray levels squared
constexpr uint32_t kMinRegionSize = 100;   // pixels
constexpr uint32_t kNoiseArea = 8;         // pixels
constexpr uint8_t kBitThreshold = 128;

const std::vector<uint8_t>& FlagImage() {
    static const std::vector<uint8_t> flags = [] {
        const bench::SyntheticPage& page = bench::TextPage();
        std::vector<uint8_t> out(page.levelled.size());
        CFilterVarianceFlag filter(page.width, page.height, page.width, kRadius, kRadius, kEdgeVariance);
        filter.FlagByExtremes(page.levelled.data(), page.reference.data(), out.data());
        return out;
    }();
    return flags;
}

void BM_FlagByExtremes(benchmark::State& state) {
    const bench::SyntheticPage& page = bench::TextPage();
    std::vector<uint8_t> flags(page.levelled.size());
    CFilterVarianceFlag filter(page.width, page.height, page.width, kRadius, kRadius, kEdgeVariance);
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.FlagByExtremes(page.levelled.data(), page.reference.data(), flags.data()));
        benchmark::ClobberMemory();
    }
    size_t busy = 0;
    for (uint8_t f : flags) busy += f != kFlagFlat;
    state.counters["busy%"] = 100.0 * static_cast<double>(busy) / static_cast<double>(flags.size());
}
BENCHMARK(BM_FlagByExtremes)->Unit(benchmark::kMillisecond);

// The local binarizer (process mode 3), same radii and limit, for reference.
void BM_Binarize(benchmark::State& state) {
    const bench::SyntheticPage& page = bench::TextPage();
    const uint32_t dstStride = (page.width + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(dstStride) * page.height);
    CFilterVarianceBin filter(page.width, page.height, page.width, dstStride, kRadius, kRadius, kEdgeVariance,
                              kBitThreshold, 20, 20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.Binarize(page.levelled.data(), bits.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Binarize)->Unit(benchmark::kMillisecond);

void BM_LabelSplitFlags(benchmark::State& state) {
    const bench::SyntheticPage& page = bench::TextPage();
    const std::vector<uint8_t>& flags = FlagImage();
    CLabelingFlag labeling(page.width, page.height, page.width, 2, 0, flags.data());
    ResultVector edge, flat, smallEdge, smallFlat;
    CFrameSink* large[2] = {&edge, &flat};
    CFrameSink* small[2] = {&smallEdge, &smallFlat};
    for (auto _ : state) {
        benchmark::DoNotOptimize(labeling.LabelSplit(large, small, true, kMinRegionSize, nullptr));
    }
    state.counters["regions"] = static_cast<double>(edge.size() + flat.size() + smallEdge.size() + smallFlat.size());
    size_t runs = 0;
    for (const ResultVector* v : {&edge, &flat, &smallEdge, &smallFlat})
        for (const auto& r : *v) runs += r.runs.size();
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_LabelSplitFlags)->Unit(benchmark::kMillisecond);

// Times one speck search of the 1-bit text page and counts what it found.
template <typename Search>
void TimeSpeckSearch(benchmark::State& state, Search search) {
    const bench::SyntheticPage& page = bench::TextPage();
    uint32_t stride = 0;
    const std::vector<uint8_t> bits = bench::BitPage(page, kBitThreshold, stride);
    CLabelingBW labeling(page.width, page.height, stride, bits.data());
    ResultVector specks;
    for (auto _ : state) benchmark::DoNotOptimize(search(labeling, specks));
    state.counters["specks"] = static_cast<double>(specks.size());
}

void BM_LabelSmallBits(benchmark::State& state) {
    TimeSpeckSearch(state, [](CLabelingBW& labeling, ResultVector& specks) {
        return labeling.LabelSmall(&specks, false, kNoiseArea, nullptr);
    });
}
BENCHMARK(BM_LabelSmallBits)->Unit(benchmark::kMillisecond);

// The same search as the speck removal runs it: dark components only, each
// handed on as soon as the pass has left it behind.
void BM_LabelSmallInPassingBits(benchmark::State& state) {
    TimeSpeckSearch(state, [](CLabelingBW& labeling, ResultVector& specks) {
        return labeling.LabelSmallInPassing(&specks, kNoiseArea, CLabeling::kClassOne, nullptr);
    });
}
BENCHMARK(BM_LabelSmallInPassingBits)->Unit(benchmark::kMillisecond);

// The small-component finder on the same page, dark components only, as the
// noise reduction runs it.
class CountingSink : public SmallComponentSink {
public:
    void Take(uint32_t, uint32_t, const RunSpan*, size_t) override { ++found; }
    size_t found = 0;
};

void BM_SmallComponentsBits(benchmark::State& state) {
    const bench::SyntheticPage& page = bench::TextPage();
    uint32_t stride = 0;
    const std::vector<uint8_t> bits = bench::BitPage(page, kBitThreshold, stride);
    const SmallComponentFinder finder(page.width, page.height, stride, bits.data());
    CountingSink sink;
    for (auto _ : state) {
        sink.found = 0;
        benchmark::DoNotOptimize(finder.Find(&sink, kNoiseArea, CLabeling::kClassOne));
    }
    state.counters["specks"] = static_cast<double>(sink.found);
}
BENCHMARK(BM_SmallComponentsBits)->Unit(benchmark::kMillisecond);

// Speck search on pages of combs at 300 and 600 dpi: the cost per pixel
// should not grow with the resolution, however many merges a row holds.
void BM_LabelSmallCombs(benchmark::State& state) {
    const bench::CombPage page = bench::MakeCombPage(static_cast<uint32_t>(state.range(0)));
    CLabelingBW labeling(page.width, page.height, page.stride, page.bits.data());
    ResultVector specks;
    for (auto _ : state) {
        benchmark::DoNotOptimize(labeling.LabelSmall(&specks, false, kNoiseArea, nullptr));
    }
    const double megapixels = static_cast<double>(page.width) * page.height * 1e-6;
    state.counters["Mpx"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LabelSmallCombs)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
