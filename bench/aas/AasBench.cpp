// AAS on a synthetic A4 page at 300 dpi: lines of text strokes on unevenly
// lit, noisy paper, a photograph-like patch and a halftone patch.  BM_Aas
// runs the whole page call through the public entry's object; BM_AasStage
// times one stage of the page call with the stages before it run untimed.
// BM_AasScanStage does the same on the side-by-side benchmark's scan page
// (bench/peers/PeerPages.h), where the stages weigh differently, and
// BM_AasRealStage on the real page named by VRX_BENCH_PAGE (an image file,
// tiled to A4; skipped when the variable is unset or the benchmark was
// built without the image readers).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "../../tests/filters/aas/AasRecord.h"
#include "../../tests/filters/aas/DocumentPage.h"
#include "../peers/PeerPages.h"
#if VRX_BENCH_REAL_PAGES
#include "../common/RealPage.h"
#endif
#include "filters/aas/CVRX_AAS.h"

namespace {

using namespace vrx;

constexpr uint32_t kWidth = 2480;  // A4 at 300 dpi
constexpr uint32_t kHeight = 3508;
constexpr uint32_t kResolution = 300;
constexpr size_t kDstRowBytes = (kWidth + 7) / 8;

PageView A4View() {
    PageView v;
    v.src = PageGeometry{kWidth, kHeight, kWidth, kBitsGray};
    v.dst = PageGeometry{kWidth, kHeight, kDstRowBytes, kBitsBinary};
    return v;
}

struct Bench {
    std::vector<uint8_t> src;
    std::vector<uint8_t> dst = std::vector<uint8_t>(kDstRowBytes * kHeight);
    CVRX_AAS aas;
    explicit Bench(std::vector<uint8_t> page = vrxtest::DocumentPage(kWidth, kHeight, kWidth)) : src(std::move(page)) {
        const AASParamRecord record = vrxtest::ValidAasRecord();
        aas.aasParams = record;
        aas.baseParams = record;
        aas.resolution = kResolution;
    }
};

void BM_Aas(benchmark::State& state) {
    Bench b;
    const PageView view = A4View();
    for (auto _ : state) {
        if (b.aas.Process(b.src.data(), b.dst.data(), view, 0, 0) != kOk) state.SkipWithError("process failed");
        benchmark::DoNotOptimize(b.dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["groups"] = b.aas.nextGroupLabel > 0 ? b.aas.nextGroupLabel - 1 : 0;
    state.counters["kept"] = b.aas.keptCount;
}
BENCHMARK(BM_Aas)->Unit(benchmark::kMillisecond);

enum Stage : int64_t {
    kClassifyPixels,
    kFindPageFrame,
    kFindRegions,
    kEstimatePageThreshold,
    kClassifyGroups,
    kBuildToneCurve,
    kBinarize,
    kStages,
};

Result RunStage(CVRX_AAS& aas, int64_t stage) {
    switch (stage) {
        case kClassifyPixels: return aas.ClassifyPixels();
        case kFindPageFrame: return aas.FindPageFrame();
        case kFindRegions: return aas.FindRegions();
        case kEstimatePageThreshold: return aas.EstimatePageThreshold();
        case kClassifyGroups: return aas.nextGroupLabel > 1 ? aas.ClassifyGroups() : kOk;
        case kBuildToneCurve: return aas.BuildToneCurve(0, 0);
        case kBinarize: return aas.Binarize();
        default: return kInternal;
    }
}

void RunStages(benchmark::State& state, Bench& b) {
    const int64_t timed = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        b.aas.SetPage(A4View(), b.src.data(), b.dst.data());
        b.aas.Release();
        b.aas.coreBoxes.Reset();
        Result r = kOk;
        for (int64_t stage = 0; stage < timed && r == kOk; ++stage) r = RunStage(b.aas, stage);
        state.ResumeTiming();
        if (r == kOk) r = RunStage(b.aas, timed);
        if (r != kOk) state.SkipWithError("stage failed");
        benchmark::ClobberMemory();
    }
}
void BM_AasStage(benchmark::State& state) {
    Bench b;
    RunStages(state, b);
}

void BM_AasScanStage(benchmark::State& state) {
    static const bench::GrayPage scan = bench::ScanLikePage(kResolution);
    Bench b(scan.pixels);
    RunStages(state, b);
}

// The page named by VRX_BENCH_PAGE, tiled to A4; empty when there is none
// or it cannot be read.
bench::GrayPage RealPage(std::string& problem) {
#if VRX_BENCH_REAL_PAGES
    const char* path = bench::BenchPageFile();
    if (path == nullptr) {
        problem = "VRX_BENCH_PAGE names no page file";
        return {};
    }
    try {
        return bench::TiledRealPage(path, kResolution);
    } catch (const std::exception& e) {
        problem = std::string(path) + ": " + e.what();
        return {};
    }
#else
    problem = "built without the image readers";
    return {};
#endif
}

void BM_AasRealStage(benchmark::State& state) {
    static std::string problem;
    static const bench::GrayPage page = RealPage(problem);
    if (page.pixels.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    Bench b(page.pixels);
    RunStages(state, b);
}

// Each iteration runs the earlier stages untimed, so the count is fixed.
BENCHMARK(BM_AasStage)->DenseRange(0, kStages - 1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AasScanStage)->DenseRange(0, kStages - 1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AasRealStage)->DenseRange(0, kStages - 1)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
