// Writers of the HD binarization's two parameter records (in file order) and
// of its settings file, for the differential test.
#include "HDbinCase.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace vrxtest {

namespace {

// Appends the five values as consecutive 16-bit words with no keys, unlike Table16, which is also
// handed kStandardKeys.
RecordBuilder& FiveValues(RecordBuilder& r, const std::array<int16_t, 5>& v) {
    for (int16_t x : v) r.I16(x);
    return r;
}

constexpr uint32_t kWindowsLineEnds = 1, kBlanks = 2, kDecoys = 4, kTrailingLetters = 8, kLookalikes = 16;

// Writes one key with whatever the style bits put around it. Decoys and lookalikes belong to a
// written key, so a key that is left out leaves no trace at all.
template <typename T>
void Line(std::ostringstream& out, uint32_t style, const char* key, const SettingKey<T>& k) {
    // Raw text is written even when `present` is false: "abc" must reach the reader to show that
    // the default stays.
    if (!k.present && k.raw.empty()) return;
    const char* end = (style & kWindowsLineEnds) ? "\r\n" : "\n";
    const char* before = (style & kBlanks) ? " \t " : "";
    const char* around = (style & kBlanks) ? "\t=  " : " = ";
    const char* after = (style & kBlanks) ? " \t" : "";
    const char* letters = (style & kTrailingLetters) ? "px" : "";
    // The decoy comes before the real line, so a reader that keeps the first of two assignments
    // ends up with 77 instead of k.value.
    if (style & kDecoys) out << before << "TqVRX.HDBIN2." << key << around << "77" << after << end;
    if (style & kLookalikes) {
        out << " # TqVRX.HDBIN2." << key << " = 1" << end;      // a key that begins with "#"
        out << "tqvrx.hdbin2." << key << " = 1" << end;         // keys are case-sensitive
        out << "TqVRX.HDBIN2." << key << end;                   // no assignment
    }
    out << before << "TqVRX.HDBIN2." << key << around;
    // "(empty)" stands for nothing after the equals sign, because an empty `raw` already means
    // that `value` is written. Raw text never gets the trailing letters.
    if (k.raw.empty())
        out << k.value << letters;
    else if (k.raw != "(empty)")
        out << k.raw;
    out << after << end;
}

}  // namespace

Bytes HDbinParamFile(const HDbinRecord9& r9, const HDbinRecord5& r5) {
    RecordBuilder main;
    // The order and width of these calls fix the offset of every later field, so the two unused
    // words have to stay.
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
    // It also uses record number 9, so a lookup that ignores the section number would find this
    // one first.
    file.Section(3, 9, RecordBuilder().U16(1));  // a section to skip
    file.Section(kHDbinSection, {{9, main.bytes()}, {5, curve.bytes()}});
    return file.Build();
}

std::string HDbinSettingsText(const HDbinSettingsFile& s) {
    std::ostringstream out;
    // Keeps a global locale from writing 70000 as "70,000" or 0.25 as "0,25".
    out.imbue(std::locale::classic());
    // 17 significant digits bring a double back unchanged, so the ratio read from the file equals
    // the one in `s`.
    out << std::setprecision(17);
    const uint32_t t = s.style;
    out << "# settings of the differential test" << ((t & kWindowsLineEnds) ? "\r\n\r\n" : "\n\n");
    Line(out, t, "ThresholdBG", s.thresholdBG);
    Line(out, t, "ThresholdAdjustFG", s.thresholdAdjustFG);
    Line(out, t, "ThresholdAdjustBG", s.thresholdAdjustBG);
    // Ends in a bare line feed in every style, so a file with Windows line ends has mixed ones.
    out << "; a comment between keys\n";
    Line(out, t, "EdgeSensitivity", s.edgeSensitivity);
    Line(out, t, "EdgeRegionThreRatio", s.edgeRegionThreRatio);
    Line(out, t, "NoiseReductionMode", s.noiseReductionMode);
    Line(out, t, "NoiseReductionThre", s.noiseReductionThre);
    Line(out, t, "BlackEdgeAdjust", s.blackEdgeAdjust);
    Line(out, t, "WhiteEdgeAdjust", s.whiteEdgeAdjust);
    Line(out, t, "ProcessMode", s.processMode);
    std::string text = out.str();
    // With Windows line ends only the line feed goes, and the text then ends in a carriage return.
    if (!text.empty() && text.back() == '\n' && (t & kTrailingLetters)) text.pop_back();  // last line without a line feed
    return text;
}

}  // namespace vrxtest
