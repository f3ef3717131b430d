// VRXColorFilterDo2 on a synthetic A4 colour page at 300 dpi: the toolkit
// benchmarks' text page (dark strokes on noisy paper) tinted cream, with a
// red and a blue stamp (rings and a bar) and some red and blue strokes.
// Cases: one preset (red) and three hue ranges (red, blue, green), each to
// an 8-bit and a 1-bit page; record 3 with its cut level and knee curve.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "../../tests/filters/colorfilter/CFRecordFile.h"
#include "../toolkit/SyntheticPage.h"
#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace {

constexpr uint32_t kWidth = vrx::bench::kA4Width;
constexpr uint32_t kHeight = vrx::bench::kA4Height;
constexpr uint16_t kSection = 1;

// A stamp: two rings and a bar across, centred at (cx, cy).
bool Stamp(uint32_t x, uint32_t y, double cx, double cy) {
    const double d = std::hypot(x - cx, y - cy);
    return (d > 230 && d < 242) || (d > 190 && d < 198) || (std::fabs(y - cy) < 20 && d < 190);
}

// The toolkit's text page, tinted cream, with the stamps and strokes drawn in.
std::vector<uint8_t> MakePage() {
    const vrx::bench::SyntheticPage& text = vrx::bench::TextPage();
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight * 3);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            const int32_t gray = text.levelled[i];
            const int32_t n = gray & 7;  // the page's own noise, reused for the inks
            int32_t r = gray + 4, g = gray, b = gray - 18;
            const bool red = Stamp(x, y, 1800, 2900) || ((x + 2 * y) % 97 < 3 && y > 3100 && y < 3300);
            const bool blue = Stamp(x, y, 700, 600) || ((3 * x + y) % 89 < 3 && y > 2000 && y < 2150);
            if (red) r = 200 + n, g = 40 + n, b = 50 + n;
            if (blue) r = 40 + n, g = 60 + n, b = 180 + n;
            uint8_t* p = page.data() + i * 3;
            p[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
    return page;
}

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
    static const std::vector<uint8_t> src = MakePage();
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
    state.SetLabel(std::string(ranges ? "three ranges" : "one preset") + ", " + std::to_string(bits) + "-bit");
}
BENCHMARK(BM_ColorFilter)->ArgsProduct({{0, 1}, {8, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
