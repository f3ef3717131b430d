// Test pages of the AAS filter and an object whose page analysis a test sets
// by hand: class codes, working rectangle and kept regions, so that each AAS
// stage can be run on its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AasRecord.h"
#include "core/PageView.h"
#include "filters/aas/CVRX_AAS.h"

namespace vrxtest {

constexpr uint8_t kUntouched = 0xA5;

// An 8-bit source and a 1-bit destination of the same size, each row with
// `padding` bytes of its own after the pixels.
struct AasPages {
    uint32_t width;
    uint32_t height;
    size_t srcRowBytes;
    size_t dstRowBytes;
    std::vector<uint8_t> src;
    std::vector<uint8_t> dst;

    AasPages(uint32_t w, uint32_t h, uint8_t gray = 200, uint32_t padding = 0)
        : width(w), height(h), srcRowBytes(w + padding), dstRowBytes((w + 7) / 8 + padding),
          src(srcRowBytes * h, gray), dst(dstRowBytes * h, kUntouched) {}

    vrx::PageView View() const {
        vrx::PageView v;
        v.src = vrx::PageGeometry{width, height, srcRowBytes, 8};
        v.dst = vrx::PageGeometry{width, height, dstRowBytes, 1};
        return v;
    }
    uint8_t& Gray(uint32_t x, uint32_t y) { return src[y * srcRowBytes + x]; }
    bool White(uint32_t x, uint32_t y) const { return (dst[y * dstRowBytes + x / 8] >> (7 - x % 8)) & 1u; }
    bool Untouched() const { return std::all_of(dst.begin(), dst.end(), [](uint8_t b) { return b == kUntouched; }); }
    void ResetDestination() { std::fill(dst.begin(), dst.end(), kUntouched); }
};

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
        aas.baseParams = record.common;
        aas.SetPage(p.View(), p.src.data(), p.dst.data());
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
