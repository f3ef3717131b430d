// Local treatment of the classified page, in one pass from the top.
//
// Background pixels are smoothed with a 3 x 3 kernel of corner, edge and
// centre weights (in 1/1024, chosen by the smoothing level); a neighbour that
// is itself detail counts as the centre value plus the neighbour offset, so
// dark text does not bleed into the smoothed background.  Neutral detail is
// darkened by a fixed amount.  Coloured detail keeps its luminance and has
// both colour differences scaled by their factors.
//
// Every value read is the page as it was before the treatment: the rows
// above, at and below the current row are copied, with one replicated column
// on each side, before the row is changed.  A neighbour clamped to the page
// takes both the value and the flag of the pixel it is clamped to, so the
// flag rows are unpacked and padded the same way.
#include <algorithm>
#include <cstring>

#include "toolkit/RowLoops.h"
#include "filters/ade/AdeFlagMap.h"
#include "filters/ade/CVRX_ADE.h"
#include "core/SafeConvert.h"

namespace vrx {

namespace {
constexpr uint32_t kCopies = 3;  // rows above, at and below
constexpr uint32_t kPad = 1;     // replicated columns on each side
constexpr int32_t kWeightShift = 10;

struct SmoothingWeights {
    int32_t corner;
    int32_t edge;
    int32_t centre;
};

// Each set adds up to 1024: four corners, four edges and the centre.
constexpr SmoothingWeights kLight{12, 80, 656};
constexpr SmoothingWeights kMedium{32, 112, 448};
constexpr SmoothingWeights kStrong{60, 128, 272};

SmoothingWeights WeightsFor(int16_t smoothingLevel) {
    constexpr int16_t kMediumFrom = 9;
    constexpr int16_t kStrongFrom = 15;
    if (smoothingLevel < kMediumFrom) return kLight;
    if (smoothingLevel < kStrongFrom) return kMedium;
    return kStrong;
}

// The weights divided by their largest common power of two, with the shift
// that goes with them: (w * sum) >> 10 equals (reduced * sum) >> shift.
struct ReducedWeights {
    uint16_t corner;
    uint16_t edge;
    uint16_t centre;
    uint32_t shift;
};

constexpr ReducedWeights Reduce(SmoothingWeights w) {
    uint32_t shift = kWeightShift;
    while (shift > 0 && ((w.corner | w.edge | w.centre) & 1) == 0) {
        w = {w.corner >> 1, w.edge >> 1, w.centre >> 1};
        --shift;
    }
    return {static_cast<uint16_t>(w.corner), static_cast<uint16_t>(w.edge), static_cast<uint16_t>(w.centre), shift};
}

// With a shift of at most 8 a weighted 3 x 3 sum of levels, at most
// 255 << shift, fits in 16 bits.
constexpr uint32_t kSixteenBitShift = 8;
static_assert(Reduce(kLight).shift <= kSixteenBitShift && Reduce(kMedium).shift <= kSixteenBitShift &&
                  Reduce(kStrong).shift <= kSixteenBitShift,
              "smoothing sums of plain levels fit in 16 bits");

// Pixels per run that is checked for detail flags at once.
constexpr uint32_t kSegment = 64;

int32_t Limit(int32_t v, int32_t lo, int32_t hi) {
    v = v < lo ? lo : v;
    return v > hi ? hi : v;
}

// Smoothing and darkening of pixels begin .. end - 1 of a row; coloured
// detail keeps its value here.  The smoothing sum is split as
//   sum over background neighbours of w * v  +  (C + offset) * (sum of the
//   weights of detail neighbours),
// the first part in 16 bits like plain smoothing (reduced weights), the
// second in 32.  The flags select by masks rather than branches so that the
// loop vectorises.
VRX_PIXEL_LOOP void TreatSegment(const uint8_t* __restrict up, const uint8_t* __restrict mid,
                               const uint8_t* __restrict down, const uint8_t* __restrict fUp,
                               const uint8_t* __restrict fMid, const uint8_t* __restrict fDown, size_t begin,
                               size_t end, const ReducedWeights& w, int32_t offset, int32_t darkening,
                               uint8_t* __restrict out) {
    for (size_t x = begin; x < end; ++x) {
        const size_t i = x + kPad;
        // A background neighbour adds its value; a detail neighbour (flag
        // non-zero) adds its weight to the stand-in's share.
        auto isDetail = [](const uint8_t* rowFlags, size_t j) -> uint16_t { return rowFlags[j] != kBackground; };
        auto value = [&](const uint8_t* values, const uint8_t* rowFlags, size_t j) -> uint16_t {
            return static_cast<uint16_t>(values[j] & (isDetail(rowFlags, j) - 1u));
        };
        const auto corners = static_cast<uint16_t>(value(up, fUp, i - 1) + value(up, fUp, i + 1) +
                                                   value(down, fDown, i - 1) + value(down, fDown, i + 1));
        const auto edges = static_cast<uint16_t>(value(up, fUp, i) + value(mid, fMid, i - 1) +
                                                 value(mid, fMid, i + 1) + value(down, fDown, i));
        const auto detailCorners = static_cast<uint16_t>(isDetail(fUp, i - 1) + isDetail(fUp, i + 1) +
                                                         isDetail(fDown, i - 1) + isDetail(fDown, i + 1));
        const auto detailEdges = static_cast<uint16_t>(isDetail(fUp, i) + isDetail(fMid, i - 1) +
                                                       isDetail(fMid, i + 1) + isDetail(fDown, i));
        const int32_t c = mid[i];
        const auto plain = static_cast<uint16_t>(w.corner * corners + w.edge * edges + w.centre * c);
        const auto standInWeight = static_cast<uint16_t>(w.corner * detailCorners + w.edge * detailEdges);
        const int32_t sum = static_cast<int32_t>(plain) + (c + offset) * static_cast<int32_t>(standInWeight);
        // A negative sum gives 0 whatever the shift does with the sign.
        const int32_t smoothed = Limit(sum, 0, INT32_MAX) >> w.shift;
        const int32_t darkened = c - darkening;
        const int32_t flag = fMid[i];
        const int32_t isBackground = -static_cast<int32_t>(flag == kBackground);
        const int32_t isNeutral = -static_cast<int32_t>(flag == kNeutralDetail);
        const int32_t chosen = (smoothed & isBackground) | (darkened & isNeutral) | (c & ~(isBackground | isNeutral));
        out[x] = static_cast<uint8_t>(Limit(chosen, 0, kWhite));
    }
}

// The same for a run whose pixels and neighbours are all background: plain
// smoothing, in 16-bit arithmetic.
VRX_PIXEL_LOOP void SmoothBackgroundSegment(const uint8_t* __restrict up, const uint8_t* __restrict mid,
                             const uint8_t* __restrict down, size_t begin, size_t end, const ReducedWeights& w,
                             uint8_t* __restrict out) {
    for (size_t x = begin; x < end; ++x) {
        const size_t i = x + kPad;
        const auto corners = static_cast<uint16_t>(up[i - 1] + up[i + 1] + down[i - 1] + down[i + 1]);
        const auto edges = static_cast<uint16_t>(up[i] + mid[i - 1] + mid[i + 1] + down[i]);
        const auto sum = static_cast<uint16_t>(w.corner * corners + w.edge * edges + w.centre * mid[i]);
        out[x] = static_cast<uint8_t>(std::min<uint16_t>(static_cast<uint16_t>(sum >> w.shift), kWhite));
    }
}

// Whether the packed flag row holds any detail near the run begin .. end - 1
// (a few pixels more on each side; a run wrongly taken as holding detail is
// still treated exactly, only more slowly).
bool DetailNear(const uint8_t* packed, uint32_t rowBytes, size_t begin, size_t end) {
    const size_t from = begin / kTwoBitValuesPerByte > 0 ? begin / kTwoBitValuesPerByte - 1 : 0;
    const size_t to = std::min<size_t>(end / kTwoBitValuesPerByte + 1, rowBytes);
    uint8_t any = 0;
    for (size_t b = from; b < to; ++b) any = static_cast<uint8_t>(any | packed[b]);
    return any != 0;
}

int16_t ScaleDifference(int16_t difference, double factor, uint32_t maxMagnitude) {
    const int32_t limit = static_cast<int32_t>(maxMagnitude);
    return static_cast<int16_t>(std::clamp(TruncToInt32(difference * factor), -limit, limit));
}
}  // namespace

Result CVRX_ADE::Treat() {
    const size_t stride = static_cast<size_t>(width) + 2 * kPad;
    // kCopies value rows, kCopies flag rows, and for each row one byte per
    // run telling whether detail lies near it.
    const size_t runs = (static_cast<size_t>(width) + kSegment - 1) / kSegment;
    WorkBuffer<uint8_t> copies;
    if (!copies.Allocate(2 * kCopies * stride + kCopies * runs)) return kOutOfMemory;
    auto slot = [](int64_t v) { return static_cast<size_t>((v + kCopies) % kCopies); };
    auto valueRow = [&](int64_t v) { return copies.get() + slot(v) * stride; };
    auto flagRow = [&](int64_t v) { return copies.get() + (kCopies + slot(v)) * stride; };
    auto runRow = [&](int64_t v) { return copies.get() + 2 * kCopies * stride + slot(v) * runs; };

    // Copies virtual row v (plane row v clamped) and its unpacked flags.
    auto copyRow = [&](int64_t v) {
        const uint32_t y = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, static_cast<int64_t>(height) - 1));
        uint8_t* values = valueRow(v);
        uint8_t* rowFlags = flagRow(v);
        std::memcpy(values + kPad, luma.get() + static_cast<size_t>(y) * width, width);
        const uint8_t* packed = flags.get() + static_cast<size_t>(y) * flagRowBytes;
        UnpackFlagRow(packed, width, rowFlags + kPad);
        uint8_t* detailRuns = runRow(v);
        for (size_t r = 0; r < runs; ++r)
            detailRuns[r] = DetailNear(packed, flagRowBytes, r * kSegment, std::min<size_t>((r + 1) * kSegment, width));
        values[0] = values[kPad];
        values[static_cast<size_t>(width) + kPad] = values[width];
        rowFlags[0] = rowFlags[kPad];
        rowFlags[static_cast<size_t>(width) + kPad] = rowFlags[width];
    };

    const SmoothingWeights w = WeightsFor(param.smoothingLevel);
    const ReducedWeights reduced = Reduce(w);
    const int32_t offset = param.neighbourOffset;
    const int32_t darkening = param.darkening;
    const bool colourPage = bitCount == kBitsColour;
    copyRow(-1);
    copyRow(0);
    for (uint32_t y = 0; y < height; ++y) {
        copyRow(static_cast<int64_t>(y) + 1);
        const uint8_t* up = valueRow(static_cast<int64_t>(y) - 1);
        const uint8_t* mid = valueRow(y);
        const uint8_t* down = valueRow(static_cast<int64_t>(y) + 1);
        const uint8_t* fUp = flagRow(static_cast<int64_t>(y) - 1);
        const uint8_t* fMid = flagRow(y);
        const uint8_t* fDown = flagRow(static_cast<int64_t>(y) + 1);
        const size_t base = static_cast<size_t>(y) * width;
        uint8_t* out = luma.get() + base;

        const uint8_t* runsUp = runRow(static_cast<int64_t>(y) - 1);
        const uint8_t* runsMid = runRow(y);
        const uint8_t* runsDown = runRow(static_cast<int64_t>(y) + 1);
        for (size_t r = 0; r < runs; ++r) {
            const size_t begin = r * kSegment;
            const size_t end = std::min<size_t>(begin + kSegment, width);
            if (runsUp[r] | runsMid[r] | runsDown[r])
                RunPixelLoop<TreatSegment>(up, mid, down, fUp, fMid, fDown, begin, end, reduced, offset, darkening, out);
            else
                RunPixelLoop<SmoothBackgroundSegment>(up, mid, down, begin, end, reduced, out);
        }
        if (!colourPage || std::memchr(fMid + kPad, kColouredDetail, width) == nullptr) continue;
        for (uint32_t x = 0; x < width; ++x) {
            if (fMid[x + kPad] != kColouredDetail) continue;
            cbPlane[base + x] = ScaleDifference(cbPlane[base + x], param.cbFactor, colour.maxCb);
            crPlane[base + x] = ScaleDifference(crPlane[base + x], param.crFactor, colour.maxCr);
        }
    }
    return kOk;
}

}  // namespace vrx
