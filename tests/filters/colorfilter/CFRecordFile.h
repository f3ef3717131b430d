// Builds the colour filter's parameter records and caller blocks for tests.
//
// Field values are given as stored in the file: preset weights in
// hundredths, the ordinary weights and the curve exponents in tenths, the
// colour ratio in hundredths.  The default presets cut the circle into ten
// 36-degree slices, preset p from 36 p to 36 p + 36, each converting with
// the plain luminance weights; the default record selects nothing weak
// (chroma and luma limits 0) and converts with weights 0.3, 0.6, 0.1.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ParamFileWriter.h"

namespace cftest {

using vrxtest::Bytes;
using vrxtest::RecordBuilder;

struct PresetWords {
    int16_t hueFrom = 0;
    int16_t hueTo = 0;
    int16_t weightR = 30;  // hundredths
    int16_t weightG = 59;
    int16_t weightB = 11;
};

inline std::array<PresetWords, 10> SlicePresets() {
    std::array<PresetWords, 10> p{};
    for (int16_t i = 0; i < 10; ++i) {
        p[i].hueFrom = static_cast<int16_t>(36 * i);
        p[i].hueTo = static_cast<int16_t>(36 * i + 36);
    }
    return p;
}

struct Record3Words {
    std::array<PresetWords, 10> presets = SlicePresets();
    uint16_t minChroma = 0;
    uint16_t minLuma = 0;
    uint16_t speckLimit = 0;
    int16_t colorRatio = 0;    // hundredths
    uint16_t fixedCut = 255;
    int16_t kneeGamma = 20;    // tenths
    uint16_t kneeA = 1;
    uint16_t kneeB = 1;
    uint16_t kneeC = 0;
    uint16_t kneeSpare = 0;
    std::array<int16_t, 3> weights0 = {3, 6, 1};  // tenths
    std::array<int16_t, 3> weights1 = {3, 6, 1};
};

struct Record4Words {
    std::array<PresetWords, 10> presets = SlicePresets();
    uint16_t minChroma = 0;
    uint16_t minLuma = 0;
    uint16_t speckLimit = 0;
    uint16_t knee = 0;
    uint16_t floor = 0;
    int16_t gamma1 = 10;       // tenths
    int16_t gamma2 = 10;
    std::array<int16_t, 3> weights0 = {3, 6, 1};
    std::array<int16_t, 3> weights1 = {3, 6, 1};
};

constexpr int kRecord3Index = 3;
constexpr int kRecord4Index = 4;
constexpr size_t kRecord3Words = 66;
constexpr size_t kRecord4Words = 63;

inline void PresetBlock(RecordBuilder& r, const std::array<PresetWords, 10>& presets) {
    for (const PresetWords& p : presets) r.I16(p.hueFrom).I16(p.hueTo);
    for (const PresetWords& p : presets) r.I16(p.weightR).I16(p.weightG).I16(p.weightB);
}

inline Bytes Record3(const Record3Words& f) {
    RecordBuilder r;
    PresetBlock(r, f.presets);
    r.U16(f.minChroma).U16(f.minLuma).U16(f.speckLimit).I16(f.colorRatio).U16(f.fixedCut).I16(f.kneeGamma);
    r.U16(f.kneeA).U16(f.kneeB).U16(f.kneeC).U16(f.kneeSpare);
    for (int16_t w : f.weights0) r.I16(w);
    for (int16_t w : f.weights1) r.I16(w);
    return r.bytes();
}

inline Bytes Record4(const Record4Words& f) {
    RecordBuilder r;
    PresetBlock(r, f.presets);
    r.U16(f.minChroma).U16(f.minLuma).U16(f.speckLimit).U16(f.knee).U16(f.floor).I16(f.gamma1).I16(f.gamma2);
    for (int16_t w : f.weights0) r.I16(w);
    for (int16_t w : f.weights1) r.I16(w);
    return r.bytes();
}

// One section holding both records.
inline Bytes ParamFile(uint16_t section, const Record3Words& r3, const Record4Words& r4) {
    return vrxtest::ParamFileBuilder().Section(section, {{kRecord3Index, Record3(r3)}, {kRecord4Index, Record4(r4)}}).Build();
}

// The caller's settings block: 22 little-endian words.
struct Settings {
    uint32_t recordSelect = 0;
    uint32_t mode = 0;
    std::array<int32_t, 5> from{}, to{}, offset{}, strength{};

    std::array<uint8_t, 88> Block() const {
        std::array<uint32_t, 22> words{};
        words[0] = recordSelect;
        words[1] = mode;
        for (int k = 0; k < 5; ++k) {
            words[2 + k] = static_cast<uint32_t>(from[k]);
            words[7 + k] = static_cast<uint32_t>(to[k]);
            words[12 + k] = static_cast<uint32_t>(offset[k]);
            words[17 + k] = static_cast<uint32_t>(strength[k]);
        }
        std::array<uint8_t, 88> bytes{};
        for (int i = 0; i < 22; ++i)
            for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
        return bytes;
    }
};

// A table block whose tone table is the identity and whose other two tables
// hold `filler`.
inline std::array<uint8_t, 768> IdentityTables(uint8_t filler = 0) {
    std::array<uint8_t, 768> t{};
    t.fill(filler);
    for (int i = 0; i < 256; ++i) t[256 + i] = static_cast<uint8_t>(i);
    return t;
}

}  // namespace cftest
