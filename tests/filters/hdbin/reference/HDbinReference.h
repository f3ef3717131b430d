// A deliberately plain second implementation of the HD binarization, for
// differential tests through the public interface: whole-page copies,
// direct window sums over clamped positions, a pixel-by-pixel labeling, and
// region records kept in one pool and addressed by index.  It keeps the
// state that a handle keeps between calls (settings changed by overrides,
// the levelling switch), so sequences of pages can be checked too.
#pragma once

#include <cstdint>
#include <vector>

#include "HDbinCase.h"
#include "TqVRX.h"

namespace vrxtest {

struct RefPage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t srcRowBytes = 0;
    uint32_t dstRowBytes = 0;
    std::vector<uint8_t> src;  // srcRowBytes * height, changed in place
    std::vector<uint8_t> dst;  // dstRowBytes * height, written in place
};

// How often the reference took each of its less common paths, so that a run
// can show what the random cases reached.
struct RefCoverage {
    int levelled = 0;           // pages changed by the levelling table
    int levelledPerPixel = 0;   // of those, at a resolution without blocks
    int clampedLevel = 0;       // spread limited to half the background
    int absorbed = 0;           // flat regions merged into a varied one
    int uniformByChild = 0;
    int uniformByAncestor = 0;
    int uniformByHistogram = 0;
    int variedThresholds = 0;
    int treeGroups = 0;         // mode 1 groups of two or more
    int pageVotes = 0;          // mode 0 votes over two or more regions
    int smallFlat = 0;
    int specksFlipped = 0;
    int inheritedThresholds = 0;
    int mutualParents = 0;
    int hugeRegions = 0;        // flat regions measured in double precision      // an edge and a flat region that enclose each other
};
extern RefCoverage g_refCoverage;

class HDbinReference {
public:
    // The API result that VRXBinNew2 gives for these files.
    uint32_t Create(uint32_t resolution, const HDbinRecord9& r9, const HDbinRecord5& r5, const HDbinSettingsFile& ini);
    // The API result that VRXBinDo2Ex gives for its override check (0 when applied).
    uint32_t ApplyOverride(const uint8_t* record20, uint32_t length);
    // The API result of the process call; the page is changed as the library changes it.
    uint32_t Process(RefPage& page);

    struct Params {
        int16_t meanRadius = 0;
        int16_t varianceRadius = 0;
        uint32_t edgeVariance = 0;
        int32_t minRegionSize = 0;
        double edgeRatio = 0.0;
        uint32_t flatVariance = 0;
        int32_t minChildArea = 0;
        double misfitRatio = 0.0;
        uint16_t defaultLevel = 0;
        double mixedRatio = 0.0;
        uint16_t whiteEdgeShift = 0;
        uint16_t blackEdgeShift = 0;
        int32_t noiseArea = 0;
    };
    struct Settings {
        uint32_t edgeSensitivity = 100;
        int32_t thresholdAdjustFG = 0;
        int32_t thresholdAdjustBG = 0;
        uint32_t thresholdBG = 110;
        double edgeRegionThreRatio = -1.0;
        uint32_t noiseReductionMode = 1;
        int32_t noiseReductionThre = -1;
        int32_t blackEdgeAdjust = -1;
        int32_t whiteEdgeAdjust = -1;
        uint32_t processMode = 0;
    };

private:
    uint32_t resolution_ = 0;
    Params params_;
    int32_t baseNoiseArea_ = 0;
    Settings settings_;
    uint32_t noiseStep_ = 0;
    bool levelBackground_ = true;
    uint8_t tone_[256] = {};
    int32_t defaultThreshold_ = 0;
    uint8_t mixedPage_ = 0;
};

}  // namespace vrxtest
