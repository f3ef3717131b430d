// Speck removal on the finished 1-bit page.
//
// Components of at most noiseArea pixels are found on the page as written
// (8-connected, both colours at once) and flipped to the colour around them:
// dark specks when bit 0 of the mode is set, light pin holes when bit 1 is.
// Flipping one speck does not change which others are found.  A negative
// limit removes nothing.
//
// The small-component finder decides run by run which components are small
// and never builds the large ones; its row ring grows with the limit, so
// beyond kMaxFinderArea pixels or kMaxFinderRingBytes the general labeling
// finds the specks instead (the same ones).
#include "filters/hdbin/CVRX_HDbin2.h"
#include "toolkit/labeling/CLabelingBW.h"
#include "toolkit/labeling/SmallComponentFinder.h"

namespace vrx {

namespace {
constexpr uint32_t kDarkSpecks = 1;   // mode bit: dark specks (labeling class 1) become light
constexpr uint32_t kLightSpecks = 2;  // mode bit: light specks (class 0) become dark
constexpr uint8_t kAllBits = 0xFF;
// Largest limit, and largest row ring, for which the finder is used.
constexpr uint32_t kMaxFinderArea = 64;
constexpr size_t kMaxFinderRingBytes = size_t{8} << 20;

// The labeling classes whose specks the mode removes; only those are labeled.
uint32_t SpeckClasses(uint32_t mode) {
    return ((mode & kDarkSpecks) != 0 ? CLabeling::kClassOne : 0u) | ((mode & kLightSpecks) != 0 ? CLabeling::kClassZero : 0u);
}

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

// Flips each speck as the labeling delivers it, so that the specks are
// never held all at once (on a page of fine print they are many).  The
// labeling fills a record completely before it asks for the next one, and
// it delivers a speck only once it has left the speck's rows behind for
// good, so the flips never change what it reads; specks are disjoint, so the
// order of the flips does not matter either.  The labeling delivers only
// specks of the classes the mode removes, so every one delivered is flipped.
class SpeckFlipper : public CFrameSink {
public:
    SpeckFlipper(uint8_t* page, size_t rowBytes) : page_(page), rowBytes_(rowBytes) {}

    void Clear() override { pending_ = false; }
    void Reserve(size_t) override {}
    bool KeepsRecords() const override { return false; }
    TImgRect<unsigned int>& Append() override {
        Finish();
        speck_ = TImgRect<unsigned int>();
        pending_ = true;
        return speck_;
    }
    // Flips the last speck delivered, if any.
    void Finish() {
        if (!pending_) return;
        pending_ = false;
        for (const RunSpan& run : speck_.runs) InvertRun(page_ + static_cast<size_t>(run.row) * rowBytes_, run.left, run.right);
    }

private:
    uint8_t* page_;
    size_t rowBytes_;
    TImgRect<unsigned int> speck_;
    bool pending_ = false;
};

// Flips each component the small-component finder hands on.
class RunFlipper : public SmallComponentSink {
public:
    RunFlipper(uint8_t* page, size_t rowBytes) : page_(page), rowBytes_(rowBytes) {}
    void Take(uint32_t, uint32_t, const RunSpan* runs, size_t runCount) override {
        for (size_t k = 0; k < runCount; ++k)
            InvertRun(page_ + static_cast<size_t>(runs[k].row) * rowBytes_, runs[k].left, runs[k].right);
    }

private:
    uint8_t* page_;
    size_t rowBytes_;
};
}  // namespace

Result CVRX_HDbin2::ReduceNoise() {
    if (noiseArea < 0) return kOk;
    const auto limit = static_cast<uint32_t>(noiseArea);
    const SmallComponentFinder finder(width, height, dstRowBytes, dstPixels);
    if (limit <= kMaxFinderArea && finder.RingBytes(limit) <= kMaxFinderRingBytes) {
        RunFlipper flipper(dstPixels, dstRowBytes);
        return finder.Find(&flipper, limit, SpeckClasses(settings.NoiseReductionMode)) ? kOk : kOutOfMemory;
    }
    const CLabelingBW labeling(width, height, dstRowBytes, dstPixels);
    SpeckFlipper specks(dstPixels, dstRowBytes);
    if (!labeling.LabelSmallInPassing(&specks, limit, SpeckClasses(settings.NoiseReductionMode), nullptr)) return kOutOfMemory;
    specks.Finish();
    return kOk;
}

}  // namespace vrx
