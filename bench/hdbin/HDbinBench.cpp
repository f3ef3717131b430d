// HD binarization on synthetic A4 scans at 300 and 600 dpi, process modes 0
// and 3, with a breakdown of mode 0 by stage and the peak memory a call
// takes beyond the caller's pages.  With VRX_BENCH_PAGE naming an image
// file, the 300 dpi page is that file tiled to A4 instead, processed with
// parameter set 1 of the parameter file beside the benchmark (the build's
// default file), as the side-by-side benchmark runs it.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "../common/ResidentMemory.h"
#include "ScanPage.h"
#if VRX_BENCH_REAL_PAGES
#include "../common/RealPage.h"
#endif
#include "filters/hdbin/CVRX_HDbin2.h"
#include "interface/PageViewOf.h"
#include "filters/hdbin/ToneTable.h"
#include "toolkit/labeling/CLabelingFlag.h"
#include "toolkit/stats/CFilterVarianceFlag.h"

namespace {

using vrx::CVRX_HDbin2;
using vrx::bench::ScanPage;

constexpr uint32_t kFilePageResolution = 300;
constexpr uint32_t kFilePageParamSet = 1;

// The real page for `resolution`, if one is named (and can be read here).
const char* StagePageFile(uint32_t resolution) {
#if VRX_BENCH_REAL_PAGES
    const char* path = vrx::bench::BenchPageFile();
    if (path != nullptr && resolution == kFilePageResolution) return path;
#else
    (void)resolution;
#endif
    return nullptr;
}

ScanPage MakePage(uint32_t resolution) {
#if VRX_BENCH_REAL_PAGES
    if (const char* path = StagePageFile(resolution)) {
        vrx::bench::GrayPage page = vrx::bench::TiledRealPage(path, resolution);
        return ScanPage{resolution, page.width, page.height, std::move(page.pixels)};
    }
#endif
    return vrx::bench::MakeScanPage(resolution);
}

const ScanPage& Page(uint32_t resolution) {
    static std::map<uint32_t, ScanPage> pages;
    auto it = pages.find(resolution);
    if (it == pages.end()) it = pages.emplace(resolution, MakePage(resolution)).first;
    return it->second;
}

// Parameters a production record might hold (areas at 600 dpi).
void SetUp(CVRX_HDbin2& bin, uint32_t resolution, uint32_t mode) {
    if (StagePageFile(resolution) != nullptr) {
        const uint32_t cfg[2] = {kFilePageParamSet, resolution};
        if (bin.Init(cfg) != vrx::kOk) {
            std::fprintf(stderr, "parameter set %u cannot be read beside the benchmark\n", kFilePageParamSet);
            std::exit(1);
        }
        bin.settings.ProcessMode = mode;
        return;
    }
    bin.resolution = resolution;
    const double s = resolution / 600.0;
    vrx::HDbinParamRecord& p = bin.params;
    p.meanRadius = 2;
    p.varianceRadius = resolution >= 600 ? 3 : 2;
    p.edgeVariance = 300;
    p.minRegionSize = static_cast<int32_t>(64 * s * s);
    p.edgeRatio = 0.05;
    p.flatVariance = 600;
    p.minChildArea = static_cast<int32_t>(400 * s * s);
    p.misfitRatio = 0.05;
    p.defaultLevel = 128;
    p.mixedRatio = 0.3;
    p.whiteEdgeShift = 10;
    p.blackEdgeShift = 10;
    p.noiseArea = static_cast<int32_t>(16 * s * s);
    bin.curve = vrx::HDbinToneCurve{0, 0, 255, 255, 1.0, 0};
    vrx::BuildToneTable(bin.curve, bin.toneTable);
    bin.defaultThreshold = 128;
    bin.settings.ProcessMode = mode;
}

VRXImageDesc Desc(const ScanPage& page) {
    VRXImageDesc d{};
    d.srcWidth = d.dstWidth = page.width;
    d.srcHeight = d.dstHeight = page.height;
    d.srcRowBytes = page.width;
    d.dstRowBytes = (page.width + 7) / 8;
    d.srcBitCount = 8;
    d.dstBitCount = 1;
    return d;
}

void BM_Process(benchmark::State& state) {
    const uint32_t resolution = static_cast<uint32_t>(state.range(0));
    const uint32_t mode = static_cast<uint32_t>(state.range(1));
    const ScanPage& page = Page(resolution);
    CVRX_HDbin2 bin;
    SetUp(bin, resolution, mode);
    const VRXImageDesc desc = Desc(page);
    std::vector<uint8_t> src = page.pixels, dst(static_cast<size_t>(desc.dstRowBytes) * page.height);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(src.data(), page.pixels.data(), src.size());
        state.ResumeTiming();
        if (bin.Process(src.data(), dst.data(), vrx::PageViewOf(desc)) != vrx::kOk) state.SkipWithError("process failed");
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * page.width * page.height);
}
BENCHMARK(BM_Process)->Args({300, 0})->Args({300, 3})->Args({600, 0})->Args({600, 3})->Unit(benchmark::kMillisecond);

// The first page of a handle: every iteration a new filter object (made
// outside the timing), so the buffers a handle keeps for its next page are
// mapped afresh.  BM_Process, one handle for every page, is the next page.
void BM_FirstPage(benchmark::State& state) {
    const uint32_t resolution = static_cast<uint32_t>(state.range(0));
    const uint32_t mode = static_cast<uint32_t>(state.range(1));
    const ScanPage& page = Page(resolution);
    const VRXImageDesc desc = Desc(page);
    std::vector<uint8_t> src = page.pixels, dst(static_cast<size_t>(desc.dstRowBytes) * page.height);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(src.data(), page.pixels.data(), src.size());
        auto bin = std::make_unique<CVRX_HDbin2>();
        SetUp(*bin, resolution, mode);
        state.ResumeTiming();
        if (bin->Process(src.data(), dst.data(), vrx::PageViewOf(desc)) != vrx::kOk) state.SkipWithError("process failed");
        benchmark::DoNotOptimize(dst.data());
        state.PauseTiming();
        bin.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * page.width * page.height);
}
BENCHMARK(BM_FirstPage)->Args({300, 0})->Args({300, 3})->Unit(benchmark::kMillisecond);

// The processor time of the calling thread: on a shared machine a stage's
// figure then leaves out the time other work held its core.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadClock>;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

// A filter object wired to one page, for driving stages one by one, and the
// processor time each named stage takes (milliseconds per page).
struct StageRun {
    using Clock = ThreadClock;
    const ScanPage& page;
    CVRX_HDbin2 bin;
    std::vector<uint8_t> src, dst;
    std::map<std::string, double> total;

    StageRun(uint32_t resolution, uint32_t mode) : page(Page(resolution)), src(page.pixels) {
        SetUp(bin, resolution, mode);
        const VRXImageDesc desc = Desc(page);
        dst.resize(static_cast<size_t>(desc.dstRowBytes) * page.height);
        bin.width = page.width;
        bin.height = page.height;
        bin.srcRowBytes = desc.srcRowBytes;
        bin.dstRowBytes = desc.dstRowBytes;
        bin.srcPixels = src.data();
        bin.dstPixels = dst.data();
    }
    template <typename Stage>
    void Timed(const char* name, Stage&& stage) {
        const auto start = Clock::now();
        stage();
        total[name] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    void Report(benchmark::State& state) const {
        for (const auto& [name, ms] : total) state.counters[name] = ms / static_cast<double>(state.iterations());
    }
};

// Mode 0 stage by stage, each timed on its own.
void BM_Stages(benchmark::State& state) {
    StageRun run(static_cast<uint32_t>(state.range(0)), 0);
    const ScanPage& page = run.page;
    CVRX_HDbin2& bin = run.bin;
    std::vector<uint8_t>& src = run.src;
    auto timed = [&](const char* name, auto&& stage) { run.Timed(name, stage); };
    double regions = 0.0, runs = 0.0;  // of the last page
    for (auto _ : state) {
        std::memcpy(src.data(), page.pixels.data(), src.size());
        timed("1_levelling", [&] { bin.LevelBackground(); });
        bin.AdjustForCall();
        // As in a call: the page before levelling copied into the kept flag
        // image, whose flags then replace it.
        timed("2_flagging", [&] {
            bin.flagImage.Reuse(page.pixels.size());
            std::memcpy(bin.flagImage.get(), page.pixels.data(), page.pixels.size());
            const vrx::CFilterVarianceFlag flagger(page.width, page.height, page.width, bin.params.meanRadius, bin.params.varianceRadius,
                                                   bin.settings.EdgeSensitivity * bin.params.edgeVariance / 100);
            flagger.FlagByExtremes(src.data(), bin.flagImage.get(), bin.flagImage.get());
        });
        timed("3_labeling", [&] {
            const vrx::CLabelingFlag labeling(page.width, page.height, page.width, 2, 0, bin.flagImage.get());
            vrx::CFrameSink* const large[2] = {&bin.edgeRegions, &bin.flatRegions};
            vrx::CFrameSink* const small[2] = {&bin.smallEdgeRegions, &bin.smallFlatRegions};
            labeling.LabelSplit(large, small, true, static_cast<uint32_t>(bin.params.minRegionSize), nullptr);
        });
        timed("4_thresholds", [&] { bin.ThresholdRegions(); });
        regions = 0.0;
        runs = 0.0;
        for (const auto* v : {&bin.edgeRegions, &bin.flatRegions, &bin.smallEdgeRegions, &bin.smallFlatRegions}) {
            regions += static_cast<double>(v->size());
            for (const auto& r : *v) runs += static_cast<double>(r.runs.size());
        }
        // As in a call: the page cleared, written and the regions given back.
        timed("5_output", [&] { bin.WriteRegions(); });
        timed("6_noise", [&] { bin.ReduceNoise(); });
    }
    run.Report(state);
    state.counters["regions"] = regions;
    state.counters["runs"] = runs;
}
BENCHMARK(BM_Stages)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(3);

// Mode 3 stage by stage: levelling, the local mean and variance test, noise.
void BM_StagesLocal(benchmark::State& state) {
    StageRun run(static_cast<uint32_t>(state.range(0)), 3);
    for (auto _ : state) {
        std::memcpy(run.src.data(), run.page.pixels.data(), run.src.size());
        run.Timed("1_levelling", [&] { run.bin.LevelBackground(); });
        run.bin.AdjustForCall();
        run.Timed("2_binarize", [&] { run.bin.BinarizeLocally(); });
        run.Timed("3_noise", [&] { run.bin.ReduceNoise(); });
    }
    run.Report(state);
}
BENCHMARK(BM_StagesLocal)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(3);

// Peak resident memory of one call beyond the caller's pages, per page pixel.
void BM_PeakMemory(benchmark::State& state) {
    const uint32_t resolution = static_cast<uint32_t>(state.range(0));
    const uint32_t mode = static_cast<uint32_t>(state.range(1));
    const uint32_t noiseMode = static_cast<uint32_t>(state.range(2));
    const ScanPage& page = Page(resolution);
    const VRXImageDesc desc = Desc(page);
    std::vector<uint8_t> src = page.pixels, dst(static_cast<size_t>(desc.dstRowBytes) * page.height, 1);
    double bytesPerPixel = 0.0;
    for (auto _ : state) {
        CVRX_HDbin2 bin;
        SetUp(bin, resolution, mode);
        bin.settings.NoiseReductionMode = noiseMode;
        std::memcpy(src.data(), page.pixels.data(), src.size());
        const double before = vrx::bench::ResetPeakResident();
        bin.Process(src.data(), dst.data(), vrx::PageViewOf(desc));
        bytesPerPixel = vrx::bench::PeakBytesPerPixelAbove(before, static_cast<double>(page.width) * page.height);
    }
    state.counters["peak_bytes_per_pixel"] = bytesPerPixel;
}
BENCHMARK(BM_PeakMemory)->Args({300, 0, 1})->Args({300, 0, 0})->Args({300, 3, 1})->Args({600, 0, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
