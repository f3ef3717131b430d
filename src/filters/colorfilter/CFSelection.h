// Selecting the coloured pixels of a page.
//
// Classification marks every pixel whose hue lies in the chosen preset or
// ranges and whose chroma and luminance both exceed the record's limits,
// and stores every pixel's luma byte.  The cut stages then keep only the
// darker of the marked pixels: when the marked pixels make up at least
// `colorRatio` of the page, the cut lies as far below their most common
// level as their lightest level lies above it (2 × peak − top); otherwise
// the record's fixed cut is used and the mask is flagged low-colour, which
// later asks for re-toning.  A marked pixel at or above the cut is dropped.
#pragma once

#include <cstdint>

#include "filters/colorfilter/CFPage.h"
#include "filters/colorfilter/CFRecords.h"

namespace vrx {

// presetMap = presetValue for the pixels of `preset`; luma for every pixel.
void ClassifySingle(CFPage& page, const CFPreset& preset, uint8_t presetValue, uint16_t minChroma,
                    uint16_t minLuma);

// rangeMap = mask of the enabled ranges holding the pixel; presetMap = 1 +
// the first preset holding the hue of a pixel with a mask; luma for every
// pixel.
void ClassifyMulti(CFPage& page, const PageRanges& ranges, uint16_t minChroma, uint16_t minLuma,
                   const CFPreset (&presets)[kPresets]);

// Record 3, single colour: sets lowColor[1] and drops the light marks.
void CutSingle(CFPage& page, double colorRatio, uint16_t fixedCut);

// Record 3, multi-range: a cut level per range, moved by its offset, and per
// mask (the mean cut when ranges overlap); drops the light marks of both maps.
void CutMulti(CFPage& page, const PageRanges& ranges, double colorRatio, uint16_t fixedCut);

}  // namespace vrx
