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

#include "filters/ade/AdeFlagMap.h"
#include "filters/ade/CVRX_ADE.h"
#include "toolkit/SafeConvert.h"

namespace vrx {

namespace {
constexpr uint32_t kCopies = 3;  // rows above, at and below
constexpr uint32_t kPad = 1;     // replicated columns on each side
constexpr int32_t kWeightShift = 10;
constexpr int32_t kMaxLevel = 255;

struct SmoothingWeights {
    int32_t corner;
    int32_t edge;
    int32_t centre;
};

// Each set adds up to 1024: four corners, four edges and the centre.
SmoothingWeights WeightsFor(int16_t smoothingLevel) {
    constexpr int16_t kMediumFrom = 9;
    constexpr int16_t kStrongFrom = 15;
    if (smoothingLevel < kMediumFrom) return {12, 80, 656};
    if (smoothingLevel < kStrongFrom) return {32, 112, 448};
    return {60, 128, 272};
}

int32_t Limit(int32_t v, int32_t lo, int32_t hi) {
    v = v < lo ? lo : v;
    return v > hi ? hi : v;
}

// Smoothing and darkening of one row; coloured detail keeps its value here.
// The flags select by masks rather than branches so that the loop vectorises.
void TreatLumaRow(const uint8_t* __restrict up, const uint8_t* __restrict mid, const uint8_t* __restrict down,
                  const uint8_t* __restrict fUp, const uint8_t* __restrict fMid, const uint8_t* __restrict fDown,
                  uint32_t width, const SmoothingWeights& w, int32_t offset, int32_t darkening,
                  uint8_t* __restrict out) {
    for (size_t x = 0; x < width; ++x) {
        const size_t i = x + kPad;
        const int32_t c = mid[i];
        const int32_t detailStandIn = c + offset;
        // A detail neighbour (flag non-zero) contributes the stand-in.
        auto nb = [&](const uint8_t* values, const uint8_t* rowFlags, size_t j) -> int32_t {
            const int32_t v = values[j];
            const int32_t isDetail = -static_cast<int32_t>(rowFlags[j] != kBackground);
            return v + ((detailStandIn - v) & isDetail);
        };
        const int32_t corners = nb(up, fUp, i - 1) + nb(up, fUp, i + 1) + nb(down, fDown, i - 1) + nb(down, fDown, i + 1);
        const int32_t edges = nb(up, fUp, i) + nb(mid, fMid, i - 1) + nb(mid, fMid, i + 1) + nb(down, fDown, i);
        const int32_t sum = w.corner * corners + w.edge * edges + w.centre * c;
        // A negative sum gives 0 whatever the shift does with the sign.
        const int32_t smoothed = Limit(sum, 0, INT32_MAX) >> kWeightShift;
        const int32_t darkened = c - darkening;
        const int32_t flag = fMid[i];
        const int32_t isBackground = -static_cast<int32_t>(flag == kBackground);
        const int32_t isNeutral = -static_cast<int32_t>(flag == kNeutralDetail);
        const int32_t chosen = (smoothed & isBackground) | (darkened & isNeutral) | (c & ~(isBackground | isNeutral));
        out[x] = static_cast<uint8_t>(Limit(chosen, 0, kMaxLevel));
    }
}

int16_t ScaleDifference(int16_t difference, double factor, uint32_t maxMagnitude) {
    const int32_t limit = static_cast<int32_t>(maxMagnitude);
    return static_cast<int16_t>(std::clamp(TruncToInt32(difference * factor), -limit, limit));
}
}  // namespace

Result CVRX_ADE::Treat() {
    const size_t stride = static_cast<size_t>(width) + 2 * kPad;
    WorkBuffer<uint8_t> copies;  // kCopies value rows, then kCopies flag rows
    if (!copies.Allocate(2 * kCopies * stride)) return kOutOfMemory;
    auto slot = [](int64_t v) { return static_cast<size_t>((v + kCopies) % kCopies); };
    auto valueRow = [&](int64_t v) { return copies.get() + slot(v) * stride; };
    auto flagRow = [&](int64_t v) { return copies.get() + (kCopies + slot(v)) * stride; };

    // Copies virtual row v (plane row v clamped) and its unpacked flags.
    auto copyRow = [&](int64_t v) {
        const uint32_t y = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, static_cast<int64_t>(height) - 1));
        uint8_t* values = valueRow(v);
        uint8_t* rowFlags = flagRow(v);
        std::memcpy(values + kPad, luma.get() + static_cast<size_t>(y) * width, width);
        const uint8_t* packed = flags.get() + static_cast<size_t>(y) * flagRowBytes;
        UnpackFlagRow(packed, width, rowFlags + kPad);
        values[0] = values[kPad];
        values[width + kPad] = values[width];
        rowFlags[0] = rowFlags[kPad];
        rowFlags[width + kPad] = rowFlags[width];
    };

    const SmoothingWeights w = WeightsFor(param.smoothingLevel);
    const int32_t offset = param.neighbourOffset;
    const int32_t darkening = param.darkening;
    const bool colourPage = bitCount == kColourBits;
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

        TreatLumaRow(up, mid, down, fUp, fMid, fDown, width, w, offset, darkening, out);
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
