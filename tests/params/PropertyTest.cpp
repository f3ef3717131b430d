// Settings-file reader: line syntax, duplicate keys, typed lookups.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include "params/CProperty.h"

namespace {

using vrx::CProperty;

// A string stream stands in for the file, so line syntax can be tested without touching the disk.
CProperty Parsed(const std::string& text) {
    CProperty property;
    std::istringstream in(text);
    property.Parse(in);
    return property;
}

// Get writes through its second argument and leaves it alone when the key is absent or its value
// is not a readable number, so -999 marks "nothing read" and must not appear as a real value in
// the test text.
int32_t GetInt(const CProperty& p, const std::string& key, int32_t fallback = -999) {
    p.Get(key, fallback);
    return fallback;
}

TEST(Property, LineSyntax) {
    const CProperty p = Parsed(
        "  Key.A = 120  \n"
        "#Key.B=1\n"
        ";Key.C=1\n"
        " #Key.D=7\n"
        "no assignment here\n"
        "\n"
        "Key.E=a=b\n"
        "Key.F\t=\t5\t\n"
        "Last=9");  // no line feed at the end
    EXPECT_EQ(GetInt(p, "Key.A"), 120);
    EXPECT_EQ(GetInt(p, "Key.B"), -999) << "a line starting with # is a comment";
    EXPECT_EQ(GetInt(p, "Key.C"), -999) << "a line starting with ; is a comment";
    // The comment check sees the untrimmed line, whose first character is a blank; trimming then
    // leaves "#Key.D" as the key.
    EXPECT_EQ(GetInt(p, "#Key.D"), 7) << "a blank before # makes an ordinary key";
    EXPECT_EQ(GetInt(p, "Key.F"), 5);
    EXPECT_EQ(GetInt(p, "Last"), 9);
    EXPECT_EQ(GetInt(p, "key.a"), -999) << "keys are case-sensitive";
}

TEST(Property, ValueKeepsLaterEqualsSignsAndLastAssignmentWins) {
    const CProperty p = Parsed("K=1\nK=2\nRatio==3\n");
    EXPECT_EQ(GetInt(p, "K"), 2);
    EXPECT_EQ(GetInt(p, "Ratio"), -999) << "the value \"=3\" does not begin with a number";
}

TEST(Property, WindowsLineEndsLeaveNoCarriageReturns) {
    // A string stream translates no line ends, so the carriage returns reach Parse on Windows and
    // elsewhere alike.
    const CProperty p = Parsed("A=1\r\nB = 2 \r\n\r\n#c=3\r\n");
    EXPECT_EQ(GetInt(p, "A"), 1);
    EXPECT_EQ(GetInt(p, "B"), 2);
}

TEST(Property, NumbersReadLikeStreamExtraction) {
    const CProperty p = Parsed(
        "digits=120abc\nletters=abc\nsigned=-17\nplus=+8\nreal=2.5e1x\nhuge=99999999999\n"
        "empty=\nneg=-5\n");
    EXPECT_EQ(GetInt(p, "digits"), 120) << "reading stops at the first letter";
    EXPECT_EQ(GetInt(p, "letters"), -999);
    EXPECT_EQ(GetInt(p, "signed"), -17);
    EXPECT_EQ(GetInt(p, "plus"), 8);
    EXPECT_EQ(GetInt(p, "empty"), -999);
    // Plain stream extraction stores 2147483647 on overflow and 0 for letters, so keeping -999
    // shows that a failed read does not reach the caller's variable.
    EXPECT_EQ(GetInt(p, "huge"), -999) << "an out-of-range number keeps the default";
    EXPECT_EQ(GetInt(p, "real"), 2) << "an integer read stops at the point";

    double d = -1.0;
    p.Get("real", d);
    EXPECT_EQ(d, 25.0);
    d = -1.0;
    p.Get("letters", d);
    EXPECT_EQ(d, -1.0);

    uint32_t u = 7;
    // 99999999999 is beyond 4294967295 too, so the unsigned read also fails and 7 stays.
    p.Get("huge", u);
    EXPECT_EQ(u, 7u);
    p.Get("digits", u);
    EXPECT_EQ(u, 120u);
    p.Get("neg", u);
    EXPECT_EQ(u, 4294967291u) << "unsigned extraction of a negative number wraps as strtoul does";
}

// A locale whose decimal point is a comma and whose numbers are grouped.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(Property, ClassicLocaleWhateverTheGlobalLocale) {
    // The locale owns the facet and deletes it. A stream takes the global locale when constructed,
    // so "0.25" would have its point read as a group separator unless the reader picks the classic
    // locale.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const CProperty p = Parsed("ratio=0.25\n");
    double d = 0.0;
    p.Get("ratio", d);
    std::locale::global(previous);
    EXPECT_EQ(d, 0.25);
}

TEST(Property, ReadsAFileAndTreatsAMissingOneAsEmpty) {
    const std::string path = testing::TempDir() + "property_test.ini";
    {
        // Binary mode keeps "\r\n" as written; text mode on Windows would make it "\r\r\n". The
        // enclosing braces close the file before it is read.
        std::ofstream out(path, std::ios::binary);
        out << "TqVRX.HDBIN2.ThresholdBG = 120\r\n";
    }
    EXPECT_EQ(GetInt(CProperty(path), "TqVRX.HDBIN2.ThresholdBG"), 120);
    std::remove(path.c_str());
    EXPECT_EQ(GetInt(CProperty(path), "TqVRX.HDBIN2.ThresholdBG"), -999);
}

TEST(Property, TrimOfBlanksOnly) {
    EXPECT_EQ(CProperty::Trim(" \t\r\n", " \t\r\n"), "");
    EXPECT_EQ(CProperty::Trim("\t a b \n", " \t\r\n"), "a b");
}

}  // namespace
