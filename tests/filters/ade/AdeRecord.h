// ADE parameter records (record 1 of a section) for tests, written through
// the record's declaration.
//
// The defaults make a neutral filter: no sharpening, and on pages below
// 4,000 pixels (where the black point is 0 and the white tail is 255) an
// identity tone table in every white-point case: white margin 0, lowest white
// 255, gamma factor 1.00, a coloured-background gamma that limits to 1.0, and
// colour tolerances wide enough that any background counts as neutral.
// Values are as stored: the four factors are in hundredths.
#pragma once

#include <array>
#include <cstdint>

#include "ParamFileWriter.h"
#include "filters/ade/ADEParamRecord.h"
#include "params/RawRecord.h"
#include "params/RecordWriter.h"

namespace vrxtest {

using AdeTable = vrx::StoredTable<int16_t>;

inline AdeTable FlatTable(int16_t v) { return vrx::FlatTable(kStandardKeys, v); }

struct AdeFields : vrx::ADEParamRaw {
    AdeFields() {
        varianceThreshold = 100;
        lineThreshold = 100;
        alongLineMin = -1000;
        alongLineMax = 1000;
        neutralCb = 20;
        neutralCr = 20;
        smoothingLevel = FlatTable(0);
        cbFactor = 100;
        crFactor = 100;
        bgCbTolerance = 1000;
        bgCrTolerance = 1000;
        whiteMin = 255;
        gammaFactor = 100;
        sharpenStrength = FlatTable(0);
        sharpenKernel = FlatTable(0);
    }
};

// ADE tuned like a scan (the values of AdeScanParams.h, as stored), so that
// classification, treatment and sharpening all change pixels.
inline AdeFields ScanLikeAdeFields() {
    AdeFields f;
    f.varianceThreshold = 60;
    f.lineThreshold = 80;
    f.alongLineMin = -60;
    f.alongLineMax = 60;
    f.neutralCb = 12;
    f.neutralCr = 12;
    f.smoothingLevel = FlatTable(10);
    f.cbFactor = 130;
    f.crFactor = 130;
    f.darkening = 30;
    f.neighbourOffset = 10;
    f.bgCbTolerance = 8;
    f.bgCrTolerance = 8;
    f.colourBgGammaRef = 200;
    f.whiteMargin = 6;
    f.meanLimit = 160;
    f.whiteMin = 180;
    f.gammaFactor = 110;
    f.colourBgGammaFactor = 120;
    f.sharpenStrength = FlatTable(300);
    f.sharpenKernel = FlatTable(1);
    return f;
}

inline const int kAdeFieldCount = static_cast<int>(vrx::FieldsOf<vrx::ADEParamFields>().size());
constexpr int kAdeRecordIndex = static_cast<int>(vrx::kAdeRecordIndex);

// The first `fieldCount` fields of the record, in file order.
inline RecordBuilder AdeRecord(const AdeFields& f, int fieldCount = kAdeFieldCount) {
    return RecordBuilder(vrx::EncodeRecord<vrx::ADEParamFields>(f, static_cast<size_t>(fieldCount)));
}

// A parameter file whose section `section` holds the record.
inline Bytes AdeParamFile(const AdeFields& f, uint16_t section = 1, int fieldCount = kAdeFieldCount) {
    return ParamFileBuilder().Section(section, kAdeRecordIndex, AdeRecord(f, fieldCount)).Build();
}

}  // namespace vrxtest
