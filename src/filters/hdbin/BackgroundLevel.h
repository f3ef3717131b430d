// Background analysis of the levelling stage: from the histograms of the
// cells' brightest levels, the background level B of the page, the spread k
// of the background around it, and the levelling table that maps the
// background to B and stretches darker levels towards it.
#pragma once

#include <cstdint>

namespace vrx {

constexpr int kLevelCount = 256;
constexpr int kBrightestCounted = 250;  // cell maxima above this are not background samples
constexpr int kQuadrants = 4;

using LevelHistogram = uint32_t[kLevelCount];

// Background level of one quadrant's histogram (counts only at levels
// m..250), low 8 bits.
uint8_t QuadrantBackground(const LevelHistogram& h, uint8_t m);

// B = the largest quadrant background, at least m.
uint8_t PageBackground(const LevelHistogram (&quadrants)[kQuadrants], uint8_t m);

// Spread k of the counts at levels B..250 of all quadrants: three standard
// deviations, rounded, kept to 8 bits, at most 32.  0 when nothing is
// counted there.
uint8_t BackgroundSpread(const LevelHistogram (&quadrants)[kQuadrants], uint8_t background);

// Levelling table for background B, spread k and lowest level m.  k is
// first limited to B / 2 so that no 8-bit difference wraps; B = 0 gives the
// identity table.
void BuildLevellingTable(uint8_t background, uint8_t spread, uint8_t m, uint8_t (&table)[kLevelCount]);

}  // namespace vrx
