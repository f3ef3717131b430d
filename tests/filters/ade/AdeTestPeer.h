// Reaches the stages and fields of CVRX_ADE for internal tests.
#pragma once

#include <cstdint>

#include "filters/ade/AdeFlagMap.h"
#include "filters/ade/CVRX_ADE.h"
#include "interface/PageViewOf.h"

namespace vrx {

class AdeTestPeer {
public:
    static ADEParamRecord& Param(CVRX_ADE& a) { return a.param; }
    static const AdeColourConstants& Colour(const CVRX_ADE& a) { return a.colour; }
    // Sets the mode's colour constants as set-up does.
    static Result SetMode(CVRX_ADE& a, int16_t mode) {
        a.param.mode = mode;
        return a.SetColourConstants();
    }
    static void SetSwitches(CVRX_ADE& a, uint32_t classify, uint32_t bgrOrder) {
        a.classify = classify;
        a.bgrOrder = bgrOrder;
    }
    // Stores the page and makes its planes, as the first steps of a page do.
    static Result Planes(CVRX_ADE& a, const uint8_t* src, uint8_t* dst, const VRXImageDesc& desc) {
        a.StorePage(src, dst, PageViewOf(desc));
        a.Release();
        return a.MakePlanes();
    }
    static Result Classify(CVRX_ADE& a) { return a.Classify(); }
    static Result Treat(CVRX_ADE& a) { return a.Treat(); }
    static Result BuildTone(CVRX_ADE& a, int32_t a0, int32_t a1, int32_t a2) {
        return a.bitCount == kBitsColour ? a.BuildTone24(a0, a1, a2) : a.BuildTone8(a0, a1, a2);
    }
    static Result Sharpen(CVRX_ADE& a) { return a.Sharpen(); }
    static void Write(CVRX_ADE& a) { a.WriteDestination(); }

    static uint8_t* Luma(CVRX_ADE& a) { return a.luma.get(); }
    static int16_t* Cb(CVRX_ADE& a) { return a.cbPlane.get(); }
    static int16_t* Cr(CVRX_ADE& a) { return a.crPlane.get(); }
    static uint8_t Flag(const CVRX_ADE& a, uint32_t x, uint32_t y) {
        return ReadTwoBit(a.flags.get() + static_cast<size_t>(y) * a.flagRowBytes, x);
    }
    static uint8_t* ToneTable(CVRX_ADE& a) { return a.toneTable; }
    static int32_t PageSharpenStrength(const CVRX_ADE& a) { return a.pageSharpenStrength; }
    static void SetPageSharpenStrength(CVRX_ADE& a, int32_t strength) { a.pageSharpenStrength = strength; }
    static bool HoldsFlags(const CVRX_ADE& a) { return static_cast<bool>(a.flags); }
    static bool HoldsPlanes(const CVRX_ADE& a) { return static_cast<bool>(a.luma); }
};

}  // namespace vrx
