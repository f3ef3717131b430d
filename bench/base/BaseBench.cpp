// Page analysis base: pixel classification, and the frame and region
// search, on a synthetic A4 scan at 300 dpi: text, ruled lines, a textured
// photo patch, and the black of the scanner lid round the paper.  With
// VRX_BENCH_PAGE naming an image file, the page is that file tiled to A4
// instead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ScanPage.h"
#if VRX_BENCH_REAL_PAGES
#include "../common/RealPage.h"
#endif
#include "filters/base/CVRX_Base.h"

namespace vrx::bench {
namespace {

constexpr uint32_t kResolution = 300;
constexpr uint32_t kBorder = 40;  // pixels of scanner lid round the paper
constexpr uint32_t kRuleEvery = 600;
constexpr uint32_t kRuleThickness = 3;
constexpr uint8_t kRuleGray = 35;
// The photo patch replaces the scan page's flat picture block.
constexpr uint32_t kPhotoLeft = 180, kPhotoTop = 1500, kPhotoRight = 1300, kPhotoBottom = 2100;

// The text page with rules across the text block, a photo and the lid.
ScanPage SyntheticPage() {
    ScanPage p = MakeScanPage(kResolution);
    const auto at = [&p](uint32_t x, uint32_t y) -> uint8_t& { return p.pixels[size_t{y} * p.width + x]; };
    for (uint32_t y = 300; y + kRuleThickness < p.height - 300; y += kRuleEvery)
        for (uint32_t t = 0; t < kRuleThickness; ++t)
            for (uint32_t x = 180; x < p.width - 180; ++x) at(x, y + t) = kRuleGray;
    uint32_t noise = 12345;
    for (uint32_t y = kPhotoTop; y < kPhotoBottom; ++y)
        for (uint32_t x = kPhotoLeft; x < kPhotoRight; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int32_t shade = 40 + static_cast<int32_t>((x / 7 * 13 + y / 5 * 7) % 150);
            at(x, y) = static_cast<uint8_t>(std::clamp<int32_t>(shade + static_cast<int32_t>(noise >> 26), 1, 254));
        }
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            if (x < kBorder || y < kBorder || x >= p.width - kBorder || y >= p.height - kBorder) at(x, y) = 0;
    return p;
}

const ScanPage& AnalysisPage() {
    static const ScanPage page = [] {
#if VRX_BENCH_REAL_PAGES
        if (const char* path = BenchPageFile()) {
            GrayPage real = TiledRealPage(path, kResolution);
            return ScanPage{kResolution, real.width, real.height, std::move(real.pixels)};
        }
#endif
        return SyntheticPage();
    }();
    return page;
}

// Scan-like analysis parameters at 300 dpi.
BaseParamBlock ScanParams() {
    BaseParamBlock p;
    p.varianceWindow = 1;
    p.detailVariance = 400;
    p.highVariance = 900;
    p.lowVariance = 30;
    p.lineContrast = 60;
    p.lineCurveMin = -30;
    p.lineCurveMax = 30;
    p.frameSkip = 7;
    p.darkLimit = 60;
    p.lightLimit = 200;
    p.frameMargin = 8;
    p.frameDarkLevel = 40;
    p.regionSkip = 3;
    p.minRegionArea = 400;
    return p;
}

// The classification values of the shipped parameter file's AAS record at
// 300 dpi (7x7 selected window).
BaseParamBlock ShippedClassParams() {
    BaseParamBlock p = ScanParams();
    p.varianceWindow = 2;
    p.detailVariance = 50;
    p.highVariance = 201;
    p.lowVariance = 177;
    p.lineContrast = 109;
    return p;
}

void Prepare(CVRX_Base& base) {
    const ScanPage& page = AnalysisPage();
    PageView view;
    view.src = {page.width, page.height, page.width, kBitsGray};
    view.dst = {page.width, page.height, (page.width + 7) / 8, kBitsBinary};
    base.SetPage(view, page.pixels.data(), nullptr);
    base.resolution = kResolution;
    base.baseParams = ScanParams();
}

void BM_ClassifyPixels(benchmark::State& state) {
    CVRX_Base base;
    Prepare(base);
    for (auto _ : state) {
        if (base.ClassifyPixels() != kOk) state.SkipWithError("classification failed");
        benchmark::DoNotOptimize(base.classMap.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * base.width * base.height);
}
BENCHMARK(BM_ClassifyPixels)->Unit(benchmark::kMillisecond);

void BM_ClassifyShippedRecord(benchmark::State& state) {
    CVRX_Base base;
    Prepare(base);
    base.baseParams = ShippedClassParams();
    for (auto _ : state) {
        if (base.ClassifyPixels() != kOk) state.SkipWithError("classification failed");
        benchmark::DoNotOptimize(base.classMap.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * base.width * base.height);
}
BENCHMARK(BM_ClassifyShippedRecord)->Unit(benchmark::kMillisecond);

void BM_FrameAndRegions(benchmark::State& state) {
    CVRX_Base base;
    Prepare(base);
    if (base.ClassifyPixels() != kOk) {
        state.SkipWithError("classification failed");
        return;
    }
    const std::vector<uint8_t> classes(base.classMap.get(), base.classMap.get() + base.classMap.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(base.classMap.get(), classes.data(), classes.size());  // the frame edge marks codes
        base.regions.Release();
        base.keptRegions.Reset();
        base.keptCount = 0;
        base.nextGroupLabel = 0;
        state.ResumeTiming();
        if (base.FindPageFrame() != kOk || base.FindRegions() != kOk) state.SkipWithError("analysis failed");
    }
    state.counters["frame"] = base.frameFound;
    state.counters["kept"] = base.keptCount;
    state.counters["groups"] = base.nextGroupLabel > 0 ? base.nextGroupLabel - 1 : 0;
}
BENCHMARK(BM_FrameAndRegions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrx::bench
BENCHMARK_MAIN();
