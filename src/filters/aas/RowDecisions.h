// Row loops of the AAS binarization: region decisions, and the work around
// its serial error diffusion.
//
// Inside a kept region's box each pixel gets the decision of its group's
// treatment, in bytes that are then packed and ORed into the decision map.
// Before a row is diffused, its two-bit region decisions and its class codes
// are unpacked to one byte per pixel, and every pixel's fixed decision is
// worked out: black or white where a region decided it, or where no region
// did and its class is high-variance (thresholded against the page threshold
// after the white or black shift); kUndecided where it takes the diffusion
// result (a region left it to diffusion, or no region decided it and its
// class is any other).  After the row the diffusion's decisions fill the
// undecided pixels, and the final decisions are packed back four to a byte.
// Each loop is byte arithmetic without branches, so the compiler vectorises
// it, and it gives the same bytes at every level.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "filters/aas/DecisionMap.h"
#include "filters/aas/GroupDecision.h"
#include "filters/base/ClassMap.h"
#include "toolkit/RowLoops.h"

namespace vrx {

// The page threshold and the two shifts as the signed 16-bit values that
// the shifted levels are compared in.
struct ShiftedThreshold {
    uint8_t pageThreshold;
    int16_t whiteShift;  // modulo 2^16, as the sum level + shift is taken
    int16_t blackShift;
};

// The levels 0 .. 255 whose shifted level, level + shift taken as a signed
// 16-bit value, is at least a threshold of 0 .. 255, as bounds that the row
// loops compare whole bytes with.  level + shift rises with the level until
// it would pass 32767 and wraps to a value below -32767 + 255, below every
// threshold; so the levels form one range, from threshold - shift to the
// last level before the wrap.  An empty range is 255 .. 0.
struct LevelRange {
    uint8_t lowest;
    uint8_t highest;

    static constexpr LevelRange AtLeast(uint8_t threshold, int32_t shift) {
        constexpr int32_t kWrapsAt = 32768;  // the first sum that wraps
        constexpr int32_t kTopLevel = 255;
        const int32_t from = std::max<int32_t>(0, int32_t{threshold} - shift);
        const int32_t to = std::min<int32_t>(kTopLevel, kWrapsAt - 1 - shift);
        if (from > to) return {kTopLevel, 0};
        return {static_cast<uint8_t>(from), static_cast<uint8_t>(to)};
    }
    bool Holds(uint8_t level) const { return (level >= lowest) & (level <= highest); }
};

// Two-bit values of `bytes` bytes to one byte each, four per byte.
VRX_PIXEL_LOOP void UnpackTwoBit(const uint8_t* __restrict packed, size_t bytes, uint8_t* __restrict values) {
    for (size_t i = 0; i < bytes; ++i) {
        const uint8_t b = packed[i];
        values[4 * i] = static_cast<uint8_t>(b >> 6);
        values[4 * i + 1] = static_cast<uint8_t>((b >> 4) & kTwoBitMask);
        values[4 * i + 2] = static_cast<uint8_t>((b >> 2) & kTwoBitMask);
        values[4 * i + 3] = static_cast<uint8_t>(b & kTwoBitMask);
    }
}

// The reverse: one byte per value (0 to 3) to four values per byte.
VRX_PIXEL_LOOP void PackTwoBit(const uint8_t* __restrict values, size_t bytes, uint8_t* __restrict packed) {
    for (size_t i = 0; i < bytes; ++i)
        packed[i] = static_cast<uint8_t>((values[4 * i] << 6) | (values[4 * i + 1] << 4) | (values[4 * i + 2] << 2) |
                                         values[4 * i + 3]);
}

// The diffusion's decision where a pixel has no fixed one (kUndecided).
VRX_PIXEL_LOOP void TakeDiffusion(uint8_t* __restrict decisions, const uint8_t* __restrict diffused, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint8_t fixed = decisions[i];
        decisions[i] = static_cast<uint8_t>(fixed | (diffused[i] & (0u - (fixed == kUndecided))));
    }
}

// The group of a kept region as its pixels' decisions need it.
struct RegionRule {
    uint8_t threshold;
    int16_t whiteShift;  // modulo 2^16, as the sum level + shift is taken
    int16_t blackShift;
    uint8_t treatment;  // a GroupTreatment
};

// Decisions of `count` pixels of a region: high-variance pixels black or
// white by their shifted level against the group's threshold (left to the
// diffusion in a diffused group); the others black below the threshold and
// left to the diffusion at or above it in a thresholded group, and left to
// it in the other groups.  True when a code is above the highest class.
VRX_PIXEL_LOOP bool RegionDecisions(const uint8_t* __restrict gray, const uint8_t* __restrict codes, size_t count,
                                    RegionRule r, uint8_t* __restrict decisions) {
    uint8_t unknown = 0;
    const bool diffused = r.treatment == kTreatDiffuse;
    const bool thresholded = r.treatment == kTreatThreshold;
    const LevelRange whiteUp = LevelRange::AtLeast(r.threshold, r.whiteShift);
    const LevelRange whiteDown = LevelRange::AtLeast(r.threshold, -int32_t{r.blackShift});
    for (size_t i = 0; i < count; ++i) {
        const uint8_t code = codes[i];
        const uint8_t level = gray[i];
        const uint8_t plain = code >= kClassFirstDetailed ? static_cast<uint8_t>(code - kClassDetailOffset) : code;
        const bool raised = plain == kClassHighLight;
        const bool lowered = plain == kClassHighDark;
        const bool white = raised ? whiteUp.Holds(level) : whiteDown.Holds(level);
        const uint8_t byShift = white ? uint8_t{kDecideWhite} : uint8_t{kDecideBlack};
        const uint8_t high = diffused ? uint8_t{kDecideDiffuse} : byShift;
        const uint8_t byLevel = level >= r.threshold ? uint8_t{kDecideDiffuse} : uint8_t{kDecideBlack};
        const uint8_t other = thresholded ? byLevel : uint8_t{kDecideDiffuse};
        decisions[i] = (raised | lowered) ? high : other;
        unknown |= static_cast<uint8_t>(code > kClassLastCode);
    }
    return unknown != 0;
}

// ORs values of one byte each (0 to 3), four to a byte, into `packed`.
VRX_PIXEL_LOOP void OrPackTwoBit(const uint8_t* __restrict values, size_t bytes, uint8_t* __restrict packed) {
    for (size_t i = 0; i < bytes; ++i)
        packed[i] = static_cast<uint8_t>(packed[i] | (values[4 * i] << 6) | (values[4 * i + 1] << 4) |
                                         (values[4 * i + 2] << 2) | values[4 * i + 3]);
}

// Replaces each pixel's region decision in `decisions` by its fixed
// decision; true when a pixel that no region decided has a code above the
// highest class.
VRX_PIXEL_LOOP bool FixedDecisions(const uint8_t* __restrict gray, const uint8_t* __restrict codes, uint32_t width,
                                   ShiftedThreshold t, uint8_t* __restrict decisions) {
    constexpr uint8_t kTakeDiffusion = kUndecided;
    uint8_t unknown = 0;
    const LevelRange whiteUp = LevelRange::AtLeast(t.pageThreshold, t.whiteShift);
    const LevelRange whiteDown = LevelRange::AtLeast(t.pageThreshold, -int32_t{t.blackShift});
    for (size_t x = 0; x < width; ++x) {
        const uint8_t region = decisions[x];
        const uint8_t code = codes[x];
        const uint8_t level = gray[x];
        // Codes 6 to 11 are 1 to 6 with the detail lift.
        const uint8_t plain = code >= kClassFirstDetailed ? static_cast<uint8_t>(code - kClassDetailOffset) : code;
        const bool raised = plain == kClassHighLight;
        const bool lowered = plain == kClassHighDark;
        const bool white = raised ? whiteUp.Holds(level) : whiteDown.Holds(level);
        const uint8_t thresholded = white ? uint8_t{kDecideWhite} : uint8_t{kDecideBlack};
        const uint8_t undecided = (raised | lowered) ? thresholded : kTakeDiffusion;
        const uint8_t open = region == kUndecided ? undecided : kTakeDiffusion;
        decisions[x] = ((region == kDecideBlack) | (region == kDecideWhite)) ? region : open;
        unknown |= static_cast<uint8_t>((region == kUndecided) & (code > kClassLastCode));
    }
    return unknown != 0;
}

}  // namespace vrx
