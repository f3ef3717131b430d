// A plain, per-pixel restatement of the colour filter's page rules for
// differential tests: whole-page vectors, no shared code with the library.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace cfref {

struct Preset {
    int32_t from, to;  // to already raised by 360 when it wrapped
    double wr, wg, wb;
};

struct Record {
    bool isRecord3 = true;
    std::array<Preset, 10> presets{};
    int32_t minChroma = 0, minLuma = 0, speckLimit = 0;
    double colorRatio = 0;  // record 3
    int32_t fixedCut = 0;
    double kneeGamma = 0;
    int32_t kneeA = 0, kneeB = 0, kneeC = 0;
    int32_t knee = 0, floor = 0;  // record 4
    double gamma1 = 0, gamma2 = 0;
    std::array<double, 3> weights0{}, weights1{};
};

struct Settings {
    uint32_t recordSelect = 0, mode = 0;
    std::array<int32_t, 5> from{}, to{}, offset{}, strength{};
};

struct Page {
    uint32_t width, height, srcRowBytes, dstRowBytes;
    uint16_t dstBits;
    const uint8_t* src;
};

// One page; returns the internal result (0, -2) and writes `dst` only on 0.
// `settings` is the handle's settings and keeps the every-hue rewrite.
int Process(const Record& r, Settings& settings, const std::array<uint8_t, 256>& tone, uint32_t weightSelect,
            uint32_t byteOrder, const Page& page, int32_t a0, std::vector<uint8_t>& dst);

}  // namespace cfref
