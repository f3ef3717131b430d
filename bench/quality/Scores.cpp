// DRD: every pixel k that differs from the truth adds
//   DRD_k = sum over the 5 x 5 truth window around k of |truth - result_k| * W,
// with W the reciprocal distance to the centre normalised to sum 1 (centre 0);
// the sum is divided by the number of 8 x 8 truth blocks that hold both ink
// and background (blocks at the right and bottom may be partial).  Window
// positions outside the page add nothing.
#include "Scores.h"

#include <cmath>

namespace vrxquality {
namespace {

constexpr int kDrdRadius = 2;
constexpr int kDrdSide = 2 * kDrdRadius + 1;
constexpr uint32_t kDrdBlock = 8;

struct DrdWeights {
    double w[kDrdSide][kDrdSide];
    DrdWeights() {
        double sum = 0.0;
        for (int dy = -kDrdRadius; dy <= kDrdRadius; ++dy)
            for (int dx = -kDrdRadius; dx <= kDrdRadius; ++dx) {
                const double v = (dx == 0 && dy == 0) ? 0.0 : 1.0 / std::sqrt(double(dx * dx + dy * dy));
                w[dy + kDrdRadius][dx + kDrdRadius] = v;
                sum += v;
            }
        for (auto& row : w)
            for (double& v : row) v /= sum;
    }
};

uint64_t NonUniformBlocks(const InkMap& truth) {
    uint64_t blocks = 0;
    for (uint32_t by = 0; by < truth.height; by += kDrdBlock)
        for (uint32_t bx = 0; bx < truth.width; bx += kDrdBlock) {
            uint32_t ink = 0, all = 0;
            for (uint32_t y = by; y < by + kDrdBlock && y < truth.height; ++y)
                for (uint32_t x = bx; x < bx + kDrdBlock && x < truth.width; ++x, ++all)
                    ink += truth.ink[static_cast<size_t>(y) * truth.width + x];
            if (ink != 0 && ink != all) ++blocks;
        }
    return blocks;
}

double DrdOfPixel(const InkMap& truth, uint32_t x, uint32_t y, uint8_t value, const DrdWeights& weights) {
    double sum = 0.0;
    for (int dy = -kDrdRadius; dy <= kDrdRadius; ++dy)
        for (int dx = -kDrdRadius; dx <= kDrdRadius; ++dx) {
            const int64_t xx = int64_t(x) + dx, yy = int64_t(y) + dy;
            if (xx < 0 || yy < 0 || xx >= truth.width || yy >= truth.height) continue;
            if (truth.ink[static_cast<size_t>(yy) * truth.width + static_cast<size_t>(xx)] != value)
                sum += weights.w[dy + kDrdRadius][dx + kDrdRadius];
        }
    return sum;
}

}  // namespace

Scores ScoreAgainst(const InkMap& truth, const InkMap& result) {
    static const DrdWeights weights;
    uint64_t truePositive = 0, falsePositive = 0, falseNegative = 0;
    double drdSum = 0.0;
    for (uint32_t y = 0; y < truth.height; ++y)
        for (uint32_t x = 0; x < truth.width; ++x) {
            const size_t i = static_cast<size_t>(y) * truth.width + x;
            const uint8_t t = truth.ink[i], r = result.ink[i];
            if (t && r) ++truePositive;
            if (!t && r) ++falsePositive;
            if (t && !r) ++falseNegative;
            if (t != r) drdSum += DrdOfPixel(truth, x, y, r, weights);
        }
    Scores s;
    const uint64_t found = truePositive + falsePositive, truthInk = truePositive + falseNegative;
    const double precision = found ? double(truePositive) / double(found) : 0.0;
    const double recall = truthInk ? double(truePositive) / double(truthInk) : 0.0;
    s.fMeasure = precision + recall > 0.0 ? 200.0 * precision * recall / (precision + recall) : 0.0;
    const double pixels = double(truth.width) * double(truth.height);
    const double wrong = double(falsePositive + falseNegative);
    s.psnr = wrong > 0.0 ? 10.0 * std::log10(pixels / wrong) : kPerfectPsnr;
    const uint64_t blocks = NonUniformBlocks(truth);
    s.drd = blocks ? drdSum / double(blocks) : 0.0;
    return s;
}

}  // namespace vrxquality
