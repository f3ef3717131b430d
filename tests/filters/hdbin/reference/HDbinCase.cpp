// Writers of the HD binarization's two parameter records (in file order) and
// of its settings file, for the differential test.
#include "HDbinCase.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace vrxtest {

namespace {

RecordBuilder& FiveValues(RecordBuilder& r, const std::array<int16_t, 5>& v) {
    for (int16_t x : v) r.I16(x);
    return r;
}

template <typename T>
void Line(std::ostringstream& out, const char* key, const SettingKey<T>& k) {
    if (!k.present) return;
    out << "TqVRX.HDBIN2." << key << " = " << k.value << "\n";
}

}  // namespace

Bytes HDbinParamFile(const HDbinRecord9& r9, const HDbinRecord5& r5) {
    RecordBuilder main;
    main.Table16(kStandardKeys, r9.meanRadius)
        .Table16(kStandardKeys, r9.varianceRadius)
        .U32(r9.edgeVariance)
        .U32(0xDEADBEEF)  // not used
        .I32(r9.edgeRatioWord)
        .U32(r9.flatVariance)
        .I32(r9.minChildAreaWord)
        .I32(r9.misfitRatioWord)
        .U16(r9.defaultLevel)
        .I16(r9.mixedRatioWord)
        .U16(r9.whiteEdgeShift)
        .U16(r9.blackEdgeShift)
        .U32(0x12345678);  // not used
    FiveValues(main, r9.minRegionSize);
    FiveValues(main, r9.noiseArea);

    RecordBuilder curve;
    curve.U16(r5.x1).U16(r5.y1).U16(r5.x2).U16(r5.y2).I16(r5.gammaHundredths).Table16(kStandardKeys, r5.spare);

    ParamFileBuilder file;
    file.Section(3, 9, RecordBuilder().U16(1));  // a section to skip
    file.Section(kHDbinSection, {{9, main.bytes()}, {5, curve.bytes()}});
    return file.Build();
}

std::string HDbinSettingsText(const HDbinSettingsFile& s) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(17);
    out << "# settings of the differential test\n\n";
    Line(out, "ThresholdBG", s.thresholdBG);
    Line(out, "ThresholdAdjustFG", s.thresholdAdjustFG);
    Line(out, "ThresholdAdjustBG", s.thresholdAdjustBG);
    out << "; a comment between keys\n";
    Line(out, "EdgeSensitivity", s.edgeSensitivity);
    Line(out, "EdgeRegionThreRatio", s.edgeRegionThreRatio);
    Line(out, "NoiseReductionMode", s.noiseReductionMode);
    Line(out, "NoiseReductionThre", s.noiseReductionThre);
    Line(out, "BlackEdgeAdjust", s.blackEdgeAdjust);
    Line(out, "WhiteEdgeAdjust", s.whiteEdgeAdjust);
    Line(out, "ProcessMode", s.processMode);
    return out.str();
}

}  // namespace vrxtest
