// Scores of a binarization against its ground truth, the field's usual three:
// F-measure with ink as the positive class (percent), PSNR over the 0/1
// images (dB), and the distance-reciprocal distortion (DRD), which weighs
// each wrong pixel by how far the nearest pixels of the other truth value lie.
#pragma once

#include <cstdint>
#include <vector>

namespace vrxquality {

// An ink map: one byte per pixel, rows packed, 1 = ink (dark), 0 = background.
struct InkMap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> ink;
};

struct Scores {
    double fMeasure = 0.0;  // percent
    double psnr = 0.0;      // dB; a perfect page is capped at kPerfectPsnr
    double drd = 0.0;
};

constexpr double kPerfectPsnr = 99.0;

// Both maps must have the same size.
Scores ScoreAgainst(const InkMap& truth, const InkMap& result);

}  // namespace vrxquality
