// Parameter records of the HD binarization for tests, written through the
// records' declarations: a plain set of stored values that every test starts
// from and changes where it needs to, and the pages built on them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FilesBesideLibrary.h"
#include "ParamFileWriter.h"
#include "TqVRX.h"
#include "filters/hdbin/HDbinParamRecord.h"
#include "params/RecordWriter.h"

namespace hdbintest {

using vrxtest::Keys;
using vrxtest::RecordBuilder;

constexpr uint16_t kSection = 0x4844;

// Record 9 as stored; every table has the standard keys.
struct MainValues : vrx::HDbinParamRaw {
    MainValues() {
        meanRadius = vrx::FlatTable<int16_t>(vrxtest::kStandardKeys, 2);
        varianceRadius = vrx::FlatTable<int16_t>(vrxtest::kStandardKeys, 2);
        edgeVariance = 400;
        edgeRatio = 3000;
        flatVariance = 100;
        minChildArea = 400;
        misfitRatio = 500;
        defaultLevel = 128;
        mixedRatio = 300;
        whiteEdgeShift = 10;
        blackEdgeShift = 10;
        minRegionSize.values = {8, 8, 8, 8, 8};
        noiseArea.values = {4, 4, 4, 4, 4};
    }
};

// Record 5 as stored: an identity curve.
struct CurveValues : vrx::HDbinToneCurveRaw {
    CurveValues() {
        curveX2 = 255;
        curveY2 = 255;
        curveGamma = 100;
        curveSpare = vrx::FlatTable<int16_t>(vrxtest::kStandardKeys, 7);
    }
};

inline RecordBuilder MainRecord(const MainValues& v) {
    return RecordBuilder(vrx::EncodeRecord<vrx::HDbinMainFields>(v));
}

inline RecordBuilder CurveRecord(const CurveValues& c) {
    return RecordBuilder(vrx::EncodeRecord<vrx::HDbinCurveFields>(c));
}

inline void WriteRecords(const MainValues& main = {}, const CurveValues& curve = {}) {
    vrxtest::WriteParamFile(vrxtest::ParamFileBuilder()
                                .Section(kSection, {{static_cast<int>(vrx::kHDbinMainRecordIndex), MainRecord(main).bytes()},
                                                    {static_cast<int>(vrx::kHDbinCurveRecordIndex), CurveRecord(curve).bytes()}})
                                .Build());
}

// An 8-bit page with its 1-bit destination, rows padded as asked.
struct Page {
    uint32_t width, height, srcRowBytes, dstRowBytes;
    std::vector<uint8_t> src, dst;

    Page(uint32_t w, uint32_t h, uint8_t fill = 255, uint32_t srcPad = 0, uint32_t dstPad = 0)
        : width(w), height(h), srcRowBytes(w + srcPad), dstRowBytes((w + 7) / 8 + dstPad),
          src(static_cast<size_t>(srcRowBytes) * h, fill), dst(static_cast<size_t>(dstRowBytes) * h, 0xA5) {}

    uint8_t& at(uint32_t x, uint32_t y) { return src[static_cast<size_t>(y) * srcRowBytes + x]; }
    bool light(uint32_t x, uint32_t y) const {
        return (dst[static_cast<size_t>(y) * dstRowBytes + x / 8] >> (7 - x % 8)) & 1;
    }
    void Rect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t v) {
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) at(x, y) = v;
    }
    VRXImageDesc Desc() const {
        VRXImageDesc d{};
        d.srcWidth = d.dstWidth = width;
        d.srcHeight = d.dstHeight = height;
        d.srcRowBytes = srcRowBytes;
        d.dstRowBytes = dstRowBytes;
        d.srcBitCount = 8;
        d.dstBitCount = 1;
        return d;
    }
    // Light pixels of rectangle x0..x1-1, y0..y1-1.
    uint32_t LightIn(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
        uint32_t n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += light(x, y) ? 1 : 0;
        return n;
    }
};

// A document-like page: gray paper with a gentle shade, dark strokes of a
// few pixels, a few specks.  Deterministic for a seed.
inline void DrawDocument(Page& p, uint32_t seed) {
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            p.at(x, y) = static_cast<uint8_t>(200 + (x * 20) / p.width + (next() % 7));
    for (uint32_t line = 10; line + 12 < p.height; line += 24)
        for (uint32_t x = 8; x + 12 < p.width; x += 14) {
            const uint32_t w = 3 + next() % 8, h = 6 + next() % 8;
            const uint8_t ink = static_cast<uint8_t>(20 + next() % 60);
            for (uint32_t y = line; y < line + h; ++y)
                for (uint32_t xx = x; xx < x + w; ++xx)
                    if ((xx - x) < 2 || (y - line) < 2 || next() % 3 == 0) p.at(xx, y) = ink;
        }
}

}  // namespace hdbintest
