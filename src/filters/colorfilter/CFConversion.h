// Converting a page's coloured pixels and then the whole page to gray.
//
// Re-toning replaces a marked pixel's luminance by a tone curve's entry for
// its luma byte and rebuilds its channels from its own colour differences,
// so hue and saturation stay.  The colour-specific conversion then turns a
// marked pixel gray with its preset's channel weights; on the multi-range
// paths the weights are spread or drawn together by the strength s of the
// pixel's range mask: each weight's distance from the mean of the other two
// is multiplied by 1 + s / 100 while their sum stays.  The ordinary
// conversion finally weights every pixel of the copy and looks the low
// eight bits of the (unclamped) result up in the caller's tone table.
// Each of these works on the page's current band (CFPage.h): the rows that
// the colour copy and the gray rows hold; a pixel's result depends on its
// own bytes and the page's maps alone.
#pragma once

#include <array>
#include <cstdint>

#include "core/Result.h"
#include "filters/colorfilter/CFPage.h"
#include "filters/colorfilter/CFRecords.h"
#include "filters/colorfilter/CFToneCurves.h"

namespace vrx {

// Re-tones every pixel with presetMap not 0 through `curve`.
void RetoneSingle(CFPage& page, const ToneCurve& curve);

// Record 3, multi-range: the knee curve for pixels whose mask is low-colour.
void RetoneMultiKnee(CFPage& page, const ToneCurve& curve);

// Record 4, multi-range: one floor curve per mask of the page, its knee moved
// by the mask's (mean) range offset (only the masks that occur when ranges
// overlap; the others stay as they are).
void FloorCurvesOfPage(const CFPage& page, const PageRanges& ranges, const CFRecord4& record,
                       ToneCurve (&curves)[kMaskSlots]);

// Record 4, multi-range: every marked pixel through its mask's curve.
void RetoneMultiFloor(CFPage& page, const ToneCurve (&curves)[kMaskSlots]);

// Marked pixels become the preset's weighted gray.
void ConvertSelectedSingle(CFPage& page, const CFPreset& preset);

// Marked pixels become the weighted gray of their own preset (by hue) with
// the weights adjusted by the mask's strength.  A marked pixel that no
// preset covers is left as it is.
void ConvertSelectedMulti(CFPage& page, const PageRanges& ranges, const CFPreset (&presets)[kPresets]);

// grayOut = tone[low byte of the weighted sum] for every pixel of the copy.
void ConvertAll(CFPage& page, const std::array<double, kChannels>& weights, const uint8_t (&tone)[kGrayLevels]);

}  // namespace vrx
