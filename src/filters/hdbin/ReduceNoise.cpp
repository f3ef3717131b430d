// Speck removal on the finished 1-bit page.
//
// Components of at most noiseArea pixels are found on the page as written
// (8-connected, both colours at once) and flipped to the colour around them:
// dark specks when bit 0 of the mode is set, light pin holes when bit 1 is.
// Flipping one speck does not change which others are found.  A negative
// limit removes nothing.
#include "filters/hdbin/CVRX_HDbin2.h"
#include "toolkit/labeling/CLabelingBW.h"

namespace vrx {

namespace {
constexpr uint32_t kDarkSpecks = 1;   // mode bit: dark specks (labeling class 1) become light
constexpr uint32_t kLightSpecks = 2;  // mode bit: light specks (class 0) become dark
constexpr uint8_t kAllBits = 0xFF;

// Inverts columns left..right of one 1-bit row.
void InvertRun(uint8_t* row, uint32_t left, uint32_t right) {
    const uint32_t first = left / 8, last = right / 8;
    const uint8_t headMask = static_cast<uint8_t>(kAllBits >> (left % 8));
    const uint8_t tailMask = static_cast<uint8_t>(kAllBits << (7 - right % 8));
    if (first == last) {
        row[first] ^= static_cast<uint8_t>(headMask & tailMask);
        return;
    }
    row[first] ^= headMask;
    for (uint32_t i = first + 1; i < last; ++i) row[i] ^= kAllBits;
    row[last] ^= tailMask;
}
}  // namespace

Result CVRX_HDbin2::ReduceNoise() {
    if (noiseArea < 0) return kOk;
    const CLabelingBW labeling(width, height, dstRowBytes, dstPixels);
    ResultVector specks;  // plain frames: the specks need no region fields
    if (!labeling.LabelSmall(&specks, false, static_cast<uint32_t>(noiseArea), nullptr)) return kOutOfMemory;
    const uint32_t mode = settings.NoiseReductionMode;
    for (const CLabeling::Frame& speck : specks) {
        const bool flip = (speck.value == 1 && (mode & kDarkSpecks)) || (speck.value == 0 && (mode & kLightSpecks));
        if (!flip) continue;
        for (const RunSpan& run : speck.runs)
            InvertRun(dstPixels + static_cast<size_t>(run.row) * dstRowBytes, run.left, run.right);
    }
    return kOk;
}

}  // namespace vrx
