// VRXColorFilterDo2 on a synthetic A4 colour page at 300 dpi: the toolkit
// benchmarks' text page (dark strokes on noisy paper) tinted cream, with a
// red and a blue stamp (rings and a bar) and some red and blue strokes.
// Cases: one preset (red) and three hue ranges (red, blue, green), each to
// an 8-bit and a 1-bit page; record 3 with its cut level and knee curve.
// The same on a page that is colour everywhere, where most pixels pass the
// chroma limit and need their hue.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../../tests/filters/colorfilter/CFRecordFile.h"
#include "../toolkit/SyntheticPage.h"
#include "StampedPage.h"
#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace {

constexpr uint32_t kWidth = vrx::bench::kA4Width;
constexpr uint32_t kHeight = vrx::bench::kA4Height;
constexpr uint16_t kSection = 1;

// A record-3 parameter file: red, blue and green presets among slices, the
// cut level automatic from 2 % coloured pixels, a knee curve for the rest.
vrxtest::Bytes ParamFile() {
    cftest::Record3Words r3;
    r3.presets[0] = {300, 30, 100, 0, 0};
    r3.presets[1] = {60, 140, 0, 0, 100};
    r3.presets[2] = {180, 260, 0, 100, 0};
    r3.minChroma = 25;
    r3.minLuma = 20;
    r3.speckLimit = 2;
    r3.colorRatio = 2;
    r3.fixedCut = 200;
    r3.kneeGamma = 20;
    r3.kneeA = 2;
    r3.kneeB = 1;
    r3.kneeC = 10;
    return cftest::ParamFile(kSection, r3, cftest::Record4Words());
}

void BM_ColorFilter(benchmark::State& state) {
    const bool ranges = state.range(0) != 0;
    const uint16_t bits = static_cast<uint16_t>(state.range(1));
    const bool colourful = state.range(2) != 0;
    static const std::vector<uint8_t> stamped =
        vrx::bench::StampedPage(vrx::bench::TextPage().levelled, kWidth, kHeight);
    static const std::vector<uint8_t> everywhere = vrx::bench::ColourfulPage(kWidth, kHeight);
    const std::vector<uint8_t>& src = colourful ? everywhere : stamped;
    const uint32_t dstRowBytes = (kWidth * bits + 7) / 8;
    std::vector<uint8_t> dst(static_cast<size_t>(dstRowBytes) * kHeight);
    const VRXImageDesc desc{kWidth, kHeight, kWidth * 3, 24, kWidth, kHeight, dstRowBytes, bits};

    cftest::Settings settings;
    settings.mode = ranges ? 3 : 64;
    settings.from = {300, 60, 180, 0, 0};
    settings.to = {30, 140, 260, 0, 0};
    settings.strength = {50, 30, 0, 0, 0};
    const auto block = settings.Block();
    const auto tables = cftest::IdentityTables();
    const uint32_t cfg[5] = {kSection, 300, 0, 0, 0};
    vrxtest::WriteParamFile(ParamFile());
    VRXHandle handle = nullptr;
    const uint32_t created = VRXColorFilterNew2(cfg, block.data(), tables.data(), nullptr, &handle);
    vrxtest::RemoveBesideLibrary("TqVRX.prm");
    if (created != VRX_OK) {
        state.SkipWithError("create failed");
        VRXColorFilterDelete2(handle);
        return;
    }
    for (auto _ : state) {
        if (VRXColorFilterDo2(src.data(), dst.data(), &desc, 128, handle) != VRX_OK) {
            state.SkipWithError("page failed");
            break;
        }
        benchmark::DoNotOptimize(dst.data());
    }
    VRXColorFilterDelete2(handle);
    state.SetLabel(std::string(colourful ? "colour everywhere, " : "stamped scan, ") +
                   (ranges ? "three ranges" : "one preset") + ", " + std::to_string(bits) + "-bit");
}
BENCHMARK(BM_ColorFilter)->ArgsProduct({{0, 1}, {8, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
