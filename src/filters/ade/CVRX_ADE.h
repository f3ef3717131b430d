// ADE: tone and detail enhancement of 8-bit gray and 24-bit colour pages.
//
// A page is split into a luminance plane (and, for colour pages, blue and
// red difference planes), optionally classified into background, neutral and
// coloured dark detail and treated locally (background smoothed, neutral
// detail darkened, coloured detail made more colourful), mapped through a
// tone table built from the luminance histogram and the caller's brightness,
// contrast and gamma switch, sharpened, and written back at the same depth.
// The stages live in their own files: planes, classification, treatment,
// tone table and sharpening.
#pragma once

#include <cstdint>

#include "core/HandleInterfaces.h"
#include "core/PageView.h"
#include "core/PixelLimits.h"
#include "core/Result.h"
#include "filters/ade/ADEParamRecord.h"
#include "filters/ade/AdeColourConstants.h"
#include "filters/ade/AdeWindowStats.h"
#include "platform/WorkBuffer.h"

namespace vrx {

class CVRX_ADE : public vVRX_ADE {
public:
    using HandleInterface = vVRX_ADE;

    CVRX_ADE() = default;
    CVRX_ADE(const CVRX_ADE&) = delete;
    CVRX_ADE& operator=(const CVRX_ADE&) = delete;
    ~CVRX_ADE() override { Release(); }

    // Set-up from the configuration array and the parameter file.
    Result Init(const uint32_t* cfg);
    // One page; the destination is written only when every stage succeeded.
    Result Process(const uint8_t* src, uint8_t* dst, const PageView& page,
                   int32_t brightness, int32_t contrast, int32_t gammaSwitch);
    // Frees every work buffer the object holds.  Always 0.
    Result Release();

private:
    friend class AdeTestPeer;  // internal tests drive single stages

    Result SetColourConstants();
    void StorePage(const uint8_t* source, uint8_t* destination, const PageView& page);

    // Planes (CVRX_ADE_Planes.cpp).
    Result MakePlanes();
    void WriteDestination();

    // Detail classification and local treatment (CVRX_ADE_Classify.cpp,
    // CVRX_ADE_Treat.cpp).
    Result Classify();
    Result Treat();

    // Tone table (CVRX_ADE_Tone.cpp).
    Result BuildTone8(int32_t brightness, int32_t contrast, int32_t gammaSwitch);
    Result BuildTone24(int32_t brightness, int32_t contrast, int32_t gammaSwitch);

    // Sharpening through the tone table (CVRX_ADE_Sharpen.cpp).
    Result Sharpen();

    size_t PixelCount() const { return static_cast<size_t>(width) * height; }

    uint32_t classify = 0;
    uint32_t bgrOrder = 0;
    ADEParamRecord param;
    AdeColourConstants colour;

    uint32_t width = 0;
    uint32_t height = 0;
    size_t srcRowBytes = 0;
    size_t dstRowBytes = 0;
    uint16_t bitCount = 0;
    const uint8_t* src = nullptr;
    uint8_t* dst = nullptr;

    WorkBuffer<uint8_t> luma;
    WorkBuffer<int16_t> cbPlane;
    WorkBuffer<int16_t> crPlane;
    WorkBuffer<uint8_t> flags;
    uint32_t flagRowBytes = 0;
    AdeWindowStats window;
    uint8_t toneTable[kGrayLevels] = {};

    // Sharpening strength of the current page: the record's strength, raised
    // for a coloured background by the tone stage.  Kept apart from `param`
    // so that the raise never carries over to the next page.
    int32_t pageSharpenStrength = 0;
};

}  // namespace vrx
