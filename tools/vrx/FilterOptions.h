// What a vrx command asks of a filter, in the terms of the C interface:
// the family, the configuration that every create call gets, and each
// family's own process arguments.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vrxtool {

enum class Family { Bin, Aas, Ade, Color };

// The family's name as users see it, and the name of its create call.
const char* FamilyName(Family family);
const char* CreateCallName(Family family);

struct BinOptions {
    int32_t edgeSensitivityDown = 0;
    int32_t backgroundDown = 0;
    int32_t noiseLevel = 1;
    bool noLevelling = false;
    int processMode = -1;  // set through TqVRX.ini when not -1: 0 page, 1 tree, 2 region, 3 local
    bool UsesOverride() const {
        return edgeSensitivityDown != 0 || backgroundDown != 0 || noiseLevel > 1 || noLevelling;
    }
};

struct AasOptions {
    int32_t brightness = 0;
    int32_t contrast = 0;
};

struct AdeOptions {
    int32_t brightness = 0;
    int32_t contrast = 0;
    bool gamma = false;
    bool classify = true;
    bool bgr = false;
};

constexpr size_t kColorRanges = 5;
constexpr size_t kToneEntries = 256;

// The colour filter's settings block (88 bytes) as the library reads it.
struct ColorSettingsBlock {
    uint32_t recordSelect = 0;
    uint32_t mode = 0;
    std::array<int32_t, kColorRanges> rangeFrom{};
    std::array<int32_t, kColorRanges> rangeTo{};
    std::array<int32_t, kColorRanges> rangeOffset{};
    std::array<int32_t, kColorRanges> rangeStrength{};
};
static_assert(sizeof(ColorSettingsBlock) == 88, "the settings block is 22 words");

struct ColorOptions {
    ColorSettingsBlock settings;
    std::array<uint8_t, kToneEntries> tone{};  // output tone table
    uint16_t depth = 8;                         // 8 or 1
    int32_t threshold = 128;                    // for 1-bit output
    uint32_t weightSelect = 0;
    bool bgr = false;
    ColorOptions() {
        for (size_t i = 0; i < kToneEntries; ++i) tone[i] = static_cast<uint8_t>(i);
    }
};

struct FilterOptions {
    Family family = Family::Bin;
    BinOptions bin;
    AasOptions aas;
    AdeOptions ade;
    ColorOptions color;
};

}  // namespace vrxtool
