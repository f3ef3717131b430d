// Builds the colour filter's parameter records (through their declarations)
// and caller blocks for tests.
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
#include "filters/colorfilter/CFBlocks.h"
#include "filters/colorfilter/CFRecords.h"
#include "params/RecordWriter.h"

namespace cftest {

using vrxtest::Bytes;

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

// Records 3 and 4 as stored: the presets above and the record's own fields.
struct Record3Words : vrx::CFRecord3Raw {
    std::array<PresetWords, 10> presets = SlicePresets();
    Record3Words() {
        fixedCut = 255;
        kneeGamma = 20;
        kneeA = 1;
        kneeB = 1;
        weights0 = {3, 6, 1};
        weights1 = {3, 6, 1};
    }
};

struct Record4Words : vrx::CFRecord4Raw {
    std::array<PresetWords, 10> presets = SlicePresets();
    Record4Words() {
        gamma1 = 10;
        gamma2 = 10;
        weights0 = {3, 6, 1};
        weights1 = {3, 6, 1};
    }
};

constexpr int kRecord3Index = vrx::kCFRecord3Index;
constexpr int kRecord4Index = vrx::kCFRecord4Index;
constexpr size_t kRecord3Words = 66;
constexpr size_t kRecord4Words = 63;

inline Bytes PresetBlock(const std::array<PresetWords, 10>& presets) {
    vrx::CFPresetRaw block;
    for (size_t p = 0; p < presets.size(); ++p) {
        block.hues[2 * p] = presets[p].hueFrom;
        block.hues[2 * p + 1] = presets[p].hueTo;
        block.weights[3 * p] = presets[p].weightR;
        block.weights[3 * p + 1] = presets[p].weightG;
        block.weights[3 * p + 2] = presets[p].weightB;
    }
    return vrx::EncodeRecord<vrx::CFPresetFields>(block);
}

template <template <template <class> class> class Fields, class Words>
Bytes RecordBytes(const Words& words) {
    Bytes bytes = PresetBlock(words.presets);
    const Bytes own = vrx::EncodeRecord<Fields>(words);
    bytes.insert(bytes.end(), own.begin(), own.end());
    return bytes;
}

inline Bytes Record3(const Record3Words& r) { return RecordBytes<vrx::CFRecord3Fields>(r); }
inline Bytes Record4(const Record4Words& r) { return RecordBytes<vrx::CFRecord4Fields>(r); }

// One section holding both records.
inline Bytes ParamFile(uint16_t section, const Record3Words& r3, const Record4Words& r4) {
    return vrxtest::ParamFileBuilder().Section(section, {{kRecord3Index, Record3(r3)}, {kRecord4Index, Record4(r4)}}).Build();
}

// The caller's settings block, written as the library reads it.
struct Settings {
    uint32_t recordSelect = 0;
    uint32_t mode = 0;
    std::array<int32_t, 5> from{}, to{}, offset{}, strength{};

    std::array<uint8_t, vrx::kSettingsBytes> Block() const {
        vrx::CFSettings s{};
        s.recordSelect = recordSelect;
        s.mode = mode;
        for (size_t k = 0; k < vrx::kHueRanges; ++k) {
            s.rangeFrom[k] = from[k];
            s.rangeTo[k] = to[k];
            s.rangeOffset[k] = offset[k];
            s.rangeStrength[k] = strength[k];
        }
        std::array<uint8_t, vrx::kSettingsBytes> bytes{};
        vrx::BlockFromSettings(s, bytes.data());
        return bytes;
    }
};

// Settings over four ranges that exercise every range rule: red wrapping
// through 0, blue, a second red range overlapping the first through the
// full turn, and a green band; offsets and strengths of both signs.
inline Settings MixedRanges(uint32_t recordSelect, uint32_t mode) {
    Settings s;
    s.recordSelect = recordSelect;
    s.mode = mode;
    s.from = {300, 60, 340, 200, 0};
    s.to = {30, 140, 20, 230, 0};
    s.offset = {10, -25, 40, 0, 0};
    s.strength = {40, -30, 90, 20, 0};
    return s;
}

// A table block whose tone table is the identity and whose other two tables
// hold `filler`.
inline std::array<uint8_t, 768> IdentityTables(uint8_t filler = 0) {
    std::array<uint8_t, 768> t{};
    t.fill(filler);
    for (int i = 0; i < 256; ++i) t[256 + i] = static_cast<uint8_t>(i);
    return t;
}

}  // namespace cftest
