// ADE on a synthetic A4 page at 300 dpi that looks like a scan: lines of
// text strokes on an uneven, slightly noisy paper background (and for the
// colour page, a tinted paper with some coloured strokes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../../tests/filters/ade/AdeScanParams.h"
#include "filters/ade/CVRX_ADE.h"
#include "interface/PageViewOf.h"

namespace {

using namespace vrx;

constexpr uint32_t kWidth = 2480;   // A4 at 300 dpi
constexpr uint32_t kHeight = 3508;

// Small deterministic generator for the noise.
struct Lcg {
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    }
};

// True where a text stroke covers (x, y): lines of glyph-sized cells with
// vertical stems, a horizontal bar and the odd diagonal.
bool Stroke(uint32_t x, uint32_t y) {
    constexpr uint32_t kMargin = 180, kLine = 50, kGlyph = 26, kCap = 30;
    if (x < kMargin || x >= kWidth - kMargin || y < kMargin || y >= kHeight - kMargin) return false;
    const uint32_t row = (y - kMargin) / kLine, ly = (y - kMargin) % kLine;
    const uint32_t cell = (x - kMargin) / kGlyph, lx = (x - kMargin) % kGlyph;
    if (ly >= kCap || (cell * 7 + row * 3) % 11 == 0) return false;  // line gap, word gap
    const uint32_t shape = (cell * 31 + row * 17) % 5;
    const bool stem = lx >= 3 && lx < 6;
    const bool bar = shape < 3 && ly >= 13 && ly < 16 && lx < 18;
    const bool second = shape % 2 == 0 && lx >= 15 && lx < 18;
    const bool diagonal = shape == 4 && lx >= ly / 2 && lx < ly / 2 + 3;
    return stem || bar || second || diagonal;
}

uint8_t Paper(uint32_t x, uint32_t y, Lcg& noise) {
    // A slow shading across the page plus blotches, then noise.
    const int32_t shade = 215 + static_cast<int32_t>((x / 40 + y / 60) % 24) - static_cast<int32_t>((x * y / 900000) % 12);
    return static_cast<uint8_t>(shade + static_cast<int32_t>(noise.Next() % 13) - 6);
}

std::vector<uint8_t> MakePage(uint16_t bits) {
    const uint32_t channels = bits / 8;
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight * channels);
    Lcg noise;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = page.data() + (static_cast<size_t>(y) * kWidth + x) * channels;
            const uint8_t paper = Paper(x, y, noise);
            const bool ink = Stroke(x, y);
            const uint8_t dark = static_cast<uint8_t>(35 + noise.Next() % 25);
            if (channels == 1) {
                p[0] = ink ? dark : paper;
                continue;
            }
            const bool colouredInk = ink && (y / 500) % 3 == 1;  // some paragraphs in red
            p[0] = ink ? (colouredInk ? 190 : dark) : paper;
            p[1] = ink ? dark : static_cast<uint8_t>(paper - 6);
            p[2] = ink ? dark : static_cast<uint8_t>(paper - 18);
        }
    return page;
}

void BM_Ade(benchmark::State& state) {
    const uint16_t bits = static_cast<uint16_t>(state.range(0));
    const uint32_t classify = static_cast<uint32_t>(state.range(1));
    const std::vector<uint8_t> src = MakePage(bits);
    std::vector<uint8_t> dst(src.size());
    const uint32_t rowBytes = kWidth * bits / 8;
    const VRXImageDesc desc{kWidth, kHeight, rowBytes, bits, kWidth, kHeight, rowBytes, bits};
    CVRX_ADE ade;
    vrxtest::ConfigureScanLike(ade, classify);
    for (auto _ : state) {
        if (ade.Process(src.data(), dst.data(), vrx::PageViewOf(desc), 0, 0, 0) != kOk) state.SkipWithError("process failed");
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Ade)
    ->ArgNames({"bits", "classify"})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({24, 0})
    ->Args({24, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
