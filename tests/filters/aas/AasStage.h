// Test pages of the AAS filter and an object whose page analysis a test sets
// by hand: class codes, working rectangle and kept regions, so that each AAS
// stage can be run on its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AasPages.h"
#include "AasRecord.h"
#include "core/PageView.h"
#include "filters/aas/CVRX_AAS.h"

namespace vrxtest {

inline vrx::PageView ViewOf(const AasPages& p) {
    vrx::PageView v;
    v.src = vrx::PageGeometry{p.width, p.height, p.srcRowBytes, 8};
    v.dst = vrx::PageGeometry{p.width, p.height, p.dstRowBytes, 1};
    return v;
}

inline vrx::RegionRecord Box(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint32_t group = 1) {
    vrx::RegionRecord r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    r.group = group;
    r.kind = vrx::kKindArea;
    return r;
}

// An AAS object set up on `pages` with every class code `code` and the whole
// page as working rectangle.
struct AasStage {
    vrx::CVRX_AAS aas;
    AasPages& pages;

    explicit AasStage(AasPages& p, const vrx::AASParamRecord& record = ValidAasRecord(), uint8_t code = 5)
        : pages(p) {
        aas.aasParams = record;
        aas.baseParams = record;
        aas.SetPage(ViewOf(p), p.src.data(), p.dst.data());
        aas.classMapRowBytes = vrx::ClassMapRowBytes(p.width);
        aas.classMap.Allocate(static_cast<size_t>(aas.classMapRowBytes) * p.height);
        FillClass(0, 0, p.width - 1, p.height - 1, code);
        aas.scanRect = vrx::ScanRect{0, 0, p.width - 1, p.height - 1};
    }

    void FillClass(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint8_t code) {
        for (uint32_t y = top; y <= bottom; ++y)
            for (uint32_t x = left; x <= right; ++x) aas.SetClassAt(x, y, code);
    }
    void FillGray(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint8_t gray) {
        for (uint32_t y = top; y <= bottom; ++y)
            for (uint32_t x = left; x <= right; ++x) pages.Gray(x, y) = gray;
    }
    // Kept regions in this order; groups run up to the highest label given.
    void Keep(const std::vector<vrx::RegionRecord>& kept) {
        aas.keptRegions.Allocate(kept.size());
        uint32_t highest = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            aas.keptRegions[i] = kept[i];
            highest = std::max(highest, kept[i].group);
        }
        aas.keptCount = static_cast<uint32_t>(kept.size());
        aas.nextGroupLabel = highest + 1;
    }
};

}  // namespace vrxtest
