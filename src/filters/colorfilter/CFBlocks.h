// The two blocks a caller hands to the colour filter at creation.
//
// The settings block is 22 little-endian 32-bit words: which record to read,
// what to select, and five hue ranges with an offset and a strength each.
// The table block is three 256-byte tables, of which only the middle one
// (the output tone table) is ever read.  Both layouts are part of the C
// interface, so they are fixed here by static assertions, and both are
// copied word by word so that the copy does not depend on the host's byte
// order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "core/LittleEndian.h"

namespace vrx {

constexpr uint32_t kHueRanges = 5;
constexpr uint32_t kToneTableBytes = 256;

struct CFSettings {
    uint32_t recordSelect;             // 0: record 3, otherwise record 4
    uint32_t mode;                     // what is selected (see CVRX_CF)
    int32_t rangeFrom[kHueRanges];     // start hue of each range, degrees
    int32_t rangeTo[kHueRanges];       // end hue; from > to wraps through 0
    int32_t rangeOffset[kHueRanges];   // moves the range's cut level or knee
    int32_t rangeStrength[kHueRanges]; // strength of the range's own weights
};

constexpr size_t kSettingsBytes = 88;
static_assert(sizeof(CFSettings) == kSettingsBytes, "the settings block is 88 bytes");
static_assert(offsetof(CFSettings, mode) == 4, "settings layout");
static_assert(offsetof(CFSettings, rangeFrom) == 8, "settings layout");
static_assert(offsetof(CFSettings, rangeTo) == 28, "settings layout");
static_assert(offsetof(CFSettings, rangeOffset) == 48, "settings layout");
static_assert(offsetof(CFSettings, rangeStrength) == 68, "settings layout");

struct CFTables {
    uint8_t unusedLow[kToneTableBytes];
    uint8_t tone[kToneTableBytes];     // every output gray value is looked up here
    uint8_t unusedHigh[kToneTableBytes];
};

constexpr size_t kTablesBytes = 768;
static_assert(sizeof(CFTables) == kTablesBytes, "the table block is 768 bytes");
static_assert(offsetof(CFTables, tone) == 256, "the tone table is bytes 256 to 511");

// Calls word(field) for each 32-bit word of the settings block, in block
// order; the one list the block is read and written by.
template <class Settings, class Word>
void EachSettingsWord(Settings& s, Word&& word) {
    word(s.recordSelect);
    word(s.mode);
    for (auto* range : {&s.rangeFrom, &s.rangeTo, &s.rangeOffset, &s.rangeStrength})
        for (auto& v : *range) word(v);
}

// The settings block as the caller stored it (little-endian words).
inline CFSettings SettingsFromBlock(const uint8_t* block) {
    CFSettings s{};
    size_t at = 0;
    EachSettingsWord(s, [&](auto& field) {
        field = static_cast<std::remove_reference_t<decltype(field)>>(LoadLE32(block + at));
        at += sizeof(uint32_t);
    });
    return s;
}

// The block a caller passes for `s`.
inline void BlockFromSettings(const CFSettings& s, uint8_t* block) {
    size_t at = 0;
    EachSettingsWord(s, [&](const auto& field) {
        StoreLE32(block + at, static_cast<uint32_t>(field));
        at += sizeof(uint32_t);
    });
}

inline CFTables TablesFromBlock(const uint8_t* block) {
    CFTables t{};
    for (size_t i = 0; i < kToneTableBytes; ++i) {
        t.unusedLow[i] = block[i];
        t.tone[i] = block[kToneTableBytes + i];
        t.unusedHigh[i] = block[2 * kToneTableBytes + i];
    }
    return t;
}

}  // namespace vrx
