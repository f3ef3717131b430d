// Builds ADE parameter records (record 1 of a section) for tests.
//
// The defaults make a neutral filter: no sharpening, and on pages below
// 4,000 pixels (where the black point is 0 and the white tail is 255) an
// identity tone table in every white-point case: white margin 0, lowest white
// 255, gamma factor 1.00, a coloured-background gamma that limits to 1.0, and
// colour tolerances wide enough that any background counts as neutral.
#pragma once

#include <array>
#include <cstdint>

#include "ParamFileWriter.h"

namespace vrxtest {

// A resolution table of the record: keys and values.
struct AdeTable {
    Keys keys = kStandardKeys;
    std::array<int16_t, 5> values = {0, 0, 0, 0, 0};
};

inline AdeTable FlatTable(int16_t v) { return AdeTable{kStandardKeys, {v, v, v, v, v}}; }

// Field values as stored in the file; the four doubles are in hundredths.
struct AdeFields {
    int16_t mode = 0;
    int16_t chromaGain = 0;
    int16_t varianceThreshold = 100;
    int16_t lineThreshold = 100;
    int16_t alongLineMin = -1000;
    int16_t alongLineMax = 1000;
    int16_t neutralCb = 20;
    int16_t neutralCr = 20;
    AdeTable smoothingLevel = FlatTable(0);
    int16_t cbFactorHundredths = 100;
    int16_t crFactorHundredths = 100;
    int16_t darkening = 0;
    int16_t neighbourOffset = 0;
    int16_t bgCbTolerance = 1000;
    int16_t bgCrTolerance = 1000;
    int16_t colourBgGammaRef = 0;
    int16_t whiteMargin = 0;
    int16_t meanLimit = 0;
    int16_t whiteMin = 255;
    int16_t gammaFactorHundredths = 100;
    int16_t colourBgGammaFactorHundredths = 0;
    AdeTable sharpenStrength = FlatTable(0);
    AdeTable sharpenKernel = FlatTable(0);
};

constexpr int kAdeFieldCount = 23;
constexpr int kAdeRecordIndex = 1;

// The first `fieldCount` fields of the record, in file order.
inline RecordBuilder AdeRecord(const AdeFields& f, int fieldCount = kAdeFieldCount) {
    RecordBuilder r;
    int written = 0;
    auto i16 = [&](int16_t v) {
        if (written++ < fieldCount) r.I16(v);
    };
    auto table = [&](const AdeTable& t) {
        if (written++ < fieldCount) r.Table16(t.keys, t.values);
    };
    i16(f.mode);
    i16(f.chromaGain);
    i16(f.varianceThreshold);
    i16(f.lineThreshold);
    i16(f.alongLineMin);
    i16(f.alongLineMax);
    i16(f.neutralCb);
    i16(f.neutralCr);
    table(f.smoothingLevel);
    i16(f.cbFactorHundredths);
    i16(f.crFactorHundredths);
    i16(f.darkening);
    i16(f.neighbourOffset);
    i16(f.bgCbTolerance);
    i16(f.bgCrTolerance);
    i16(f.colourBgGammaRef);
    i16(f.whiteMargin);
    i16(f.meanLimit);
    i16(f.whiteMin);
    i16(f.gammaFactorHundredths);
    i16(f.colourBgGammaFactorHundredths);
    table(f.sharpenStrength);
    table(f.sharpenKernel);
    return r;
}

// A parameter file whose section `section` holds the record.
inline Bytes AdeParamFile(const AdeFields& f, uint16_t section = 1, int fieldCount = kAdeFieldCount) {
    return ParamFileBuilder().Section(section, kAdeRecordIndex, AdeRecord(f, fieldCount)).Build();
}

}  // namespace vrxtest
