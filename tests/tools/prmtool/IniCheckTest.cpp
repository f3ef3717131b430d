// The settings-file check reports every line the HD binarization would
// ignore, limit or only partly read, with its line number, and nothing else.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "IniCheck.h"

namespace {

// Runs the check on text held in memory and returns the printed diagnostics. The name given to d
// is the prefix of the expected lines, and an empty result means that nothing was reported.
std::string Check(const std::string& text) {
    std::istringstream in(text);
    prm::Diagnostics d("TqVRX.ini");
    prm::CheckIni(in, d);
    std::ostringstream out;
    d.Print(out);
    return out.str();
}

TEST(IniCheck, ReportsEveryIgnoredOrDoubtfulLineWithItsNumber) {
    const std::string report = Check(
        "# settings\n"                                   // 1
        "; also a comment\n"                             // 2
        "\n"                                             // 3
        "TqVRX.HDBIN2.ProcesMode = 1\n"                  // 4 misspelt
        "TqVRX.HDBIN2.ProcessMode = 9\n"                 // 5 outside 0..3
        "abc\n"                                          // 6 no '='
        "TqVRX.HDBIN2.EdgeSensitivity = 80%\n"           // 7 only 80 read
        "TqVRX.HDBIN2.ThresholdBG = dark\n"              // 8 not a number
        "TqVRX.HDBIN2.EdgeRegionThreRatio = 2.5\n"       // 9 limited to 1
        "TqVRX.HDBIN2.NoiseReductionMode = -1\n"         // 10 unsigned
        " # TqVRX.HDBIN2.ThresholdBG = 1\n"              // 11 not a comment: key "# ..."
        "TqVRX.HDBIN2.WhiteEdgeAdjust = 3\r\n"           // 12 fine, Windows line end
        "TqVRX.HDBIN2.WhiteEdgeAdjust = 4\n"             // 13 replaces line 12
        "TqVRX.HDBIN2.BlackEdgeAdjust = -1");            // 14 fine, no final line feed
    // Listed in line order and matched as substrings: the entries with an open parenthesis stop
    // before the end of the message, so the wording after that point may change without breaking
    // the test.
    const char* expected[] = {
        "TqVRX.ini:4: unknown key 'TqVRX.HDBIN2.ProcesMode' is ignored (did you mean TqVRX.HDBIN2.ProcessMode?)",
        "TqVRX.ini:5: TqVRX.HDBIN2.ProcessMode: value 9 is outside what the filter acts on (0 to 3",
        "TqVRX.ini:6: no '=' on this line; it is ignored",
        "TqVRX.ini:7: TqVRX.HDBIN2.EdgeSensitivity: only '80' of '80%' is read",
        "TqVRX.ini:8: TqVRX.HDBIN2.ThresholdBG: value 'dark' is not a unsigned 32-bit integer",
        "TqVRX.ini:9: TqVRX.HDBIN2.EdgeRegionThreRatio: value 2.5 is outside what the filter acts on (up to 1",
        "TqVRX.ini:10: TqVRX.HDBIN2.NoiseReductionMode: a negative value of an unsigned key reads as 4294967295",
        "TqVRX.ini:11: unknown key '# TqVRX.HDBIN2.ThresholdBG' is ignored",
        "TqVRX.ini:12: TqVRX.HDBIN2.WhiteEdgeAdjust: replaced by line 13; this line is ignored",
    };
    size_t at = 0;
    for (const char* line : expected) {
        // Searching from the previous match enforces the order. After a miss the position stays
        // put, so the later lines are still checked.
        const size_t found = report.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nreport:\n" << report;
        if (found != std::string::npos) at = found;
    }
    // Nine expected lines need exactly nine line feeds in the report, so an extra diagnostic, or
    // one that spans two lines, fails.
    EXPECT_EQ(static_cast<size_t>(std::count(report.begin(), report.end(), '\n')), std::size(expected)) << report;
}

// Negative values must pass for these two keys, and the 9 that would be out of range on an active
// line is hidden by the # in the first column.
TEST(IniCheck, AcceptsAFileTheFilterReadsAsWritten) {
    EXPECT_EQ(Check("TqVRX.HDBIN2.ProcessMode = 3\n"
                    "TqVRX.HDBIN2.EdgeRegionThreRatio = -1\n"
                    "TqVRX.HDBIN2.ThresholdAdjustBG = -20\n"
                    "# TqVRX.HDBIN2.ProcessMode = 9\n"),
              "");
}

}  // namespace
