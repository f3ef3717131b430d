// AAS records for tests: a plausible record for a 300 dpi scan, as the file
// stores it (for parameter files) and as the filter decodes it at 300 dpi
// (for the internal tests), made from the one list of stored values below.
// Each test changes only the fields it is about.
#pragma once

#include <cstdint>
#include <vector>

#include "ParamFileWriter.h"
#include "filters/aas/AASParamRecord.h"
#include "params/RecordWriter.h"

namespace vrxtest {

constexpr uint32_t kAasResolution = 300;
constexpr size_t kAtResolution = 2;  // index of 300 among kStandardKeys

inline vrx::StoredTable<int16_t> Flat16(int16_t v) { return vrx::FlatTable(kStandardKeys, v); }
inline vrx::StoredTable<int32_t> Flat32(int32_t v) { return vrx::FlatTable(kStandardKeys, v); }

inline vrx::AASParamRaw AasRawRecord() {
    vrx::AASParamRaw r;
    vrx::AASParamRaw& c = r;
    c.varianceWindow = Flat16(1);
    c.detailVariance = 400;
    c.highVariance = 900;
    c.lowVariance = 30;
    c.lineContrast = 60;
    c.lineCurveMin = -30;
    c.lineCurveMax = 30;
    c.frameSkip = Flat16(7);
    c.darkLimit = 60;
    c.lightLimit = 200;
    c.frameMargin = Flat16(8);
    c.frameDarkLevel = 40;
    c.regionSkip = Flat16(3);
    c.minRegionArea = Flat32(400);
    c.backgroundMeanLimit = 128;
    c.corePercent = 80;
    c.spreadLimit = 40;
    c.lightRatioLow = 20;  // hundredths
    c.lightRatioHigh = 60;
    c.percentileLow = Flat16(30);
    c.percentileHigh = Flat16(70);
    c.whiteShift = 10;
    c.blackShift = 10;
    vrx::AASParamRaw& a = r;
    a.backgroundOffset = 20;
    a.minGroupPixels = Flat32(2000);
    a.highGroupPercent = Flat16(30);
    a.peakRatio = 1200;  // thousandths
    a.peakWeight = 16;
    a.highShare1 = Flat16(50);
    a.highShare2 = Flat16(150);
    a.highShare3 = Flat16(300);
    a.highShare4 = Flat16(500);
    a.mediumShare1 = Flat16(100);
    a.mediumShare2 = Flat16(200);
    a.mediumShare3 = Flat16(400);
    a.flatShare1 = Flat16(300);
    a.flatShare2 = Flat16(500);
    a.flatShare3 = Flat16(700);
    a.lightMean1 = 150;
    a.lightMean2 = 180;
    a.lightMean3 = 210;
    a.darkMean1 = 60;
    a.darkMean2 = 90;
    a.darkMean3 = 120;
    a.thresholdScore = 8;
    a.mixedScore = 3;
    return r;
}

// What the reader decodes from a record whose tables are flat over the
// standard keys, at 300 dpi.
struct DecodeAtResolution {
    template <class E>
    void operator()(const vrx::Field&, const E& stored, vrx::Decoded<E>& value) {
        using D = vrx::Decoded<E>;
        constexpr vrx::Encoding kEncoding = E::kEncoding;
        if constexpr (kEncoding == vrx::Encoding::kInterpolated || kEncoding == vrx::Encoding::kStepped) {
            if constexpr (std::is_same_v<D, double>) {
                value = stored.values[kAtResolution] / E::kDivisor;
            } else {
                value = static_cast<D>(stored.values[kAtResolution]);
            }
        } else if constexpr (kEncoding == vrx::Encoding::kScaled) {
            value = stored.stored / E::kDivisor;
        } else {
            value = static_cast<D>(stored.stored);
        }
    }
};

inline vrx::AASParamRecord DecodedAtResolution(vrx::AASParamRaw raw) {
    vrx::AASParamRecord r;
    DecodeAtResolution decode;
    Visit(decode, raw, r);
    return r;
}

inline vrx::AASParamRecord ValidAasRecord() { return DecodedAtResolution(AasRawRecord()); }

// The record's bytes: the common block, then the AAS fields.
inline Bytes AasRecordBytes(const vrx::AASParamRaw& r) { return vrx::EncodeRecord<vrx::AASParamFields>(r); }

// A parameter file whose section `section` holds the record.
inline Bytes AasParamFile(const vrx::AASParamRaw& r, uint16_t section = 1) {
    return ParamFileBuilder().Section(section, {{static_cast<int>(vrx::kAasRecordIndex), AasRecordBytes(r)}}).Build();
}

}  // namespace vrxtest
