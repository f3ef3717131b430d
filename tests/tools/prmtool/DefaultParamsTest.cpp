// The default parameter file that the build compiles from data/TqVRX.prm.txt:
// read back by the library's record reader at several resolutions, every
// field has the value its source line gives, computed here from the text
// (interpolated and stepped tables, scaled words, 600-dpi areas).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "NaturalValue.h"
#include "PrmSource.h"
#include "PrmTestText.h"
#include "RecordKinds.h"
#include "filters/RecordCatalogue.h"

namespace {

// Area fields are written for this resolution and scale with the square of dpi / 600, since an
// area has two dimensions; at 300 dpi the factor is 0.25.
constexpr double kAreaResolution = 600.0;
constexpr size_t kEntries = 5;

prm::Bytes ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return prm::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One keyed field as parallel arrays, with values kept as integers before any division by the
// field's divisor. Entries that the text does not give stay 0. Upper and Interpolated need the
// keys in ascending order.
struct Table {
    int64_t keys[kEntries] = {};
    int64_t values[kEntries] = {};
};

// A failed parse is recorded as a test failure without stopping the run, so the remaining fields
// are still compared.
int64_t Stored(const std::string& text, int64_t divisor) {
    int64_t stored = 0;
    EXPECT_EQ(prm::ParseNatural(text, divisor, stored), prm::NaturalParse::kOk) << text;
    return stored;
}

Table ParseTable(const std::string& text, int64_t divisor) {
    Table t;
    std::istringstream in(text);
    std::string entry;
    for (size_t i = 0; i < kEntries && in >> entry; ++i) {
        // Without a colon, find gives npos: substr(0, npos) is the whole entry and npos + 1 wraps
        // to 0, so key and value both come from the full text. The shared-keys case in Expected
        // uses only the values of such a table.
        const size_t colon = entry.find(':');
        t.keys[i] = Stored(entry.substr(0, colon), 1);
        t.values[i] = Stored(entry.substr(colon + 1), divisor);
    }
    return t;
}

// Index of the first key at or above the resolution (the last one above all).
size_t Upper(const Table& t, int64_t dpi) {
    // With keys 150, 200, 300, 400 and 600, 250 dpi gives index 2, and 1200 dpi falls through to
    // index 4.
    for (size_t i = 0; i < kEntries; ++i)
        if (dpi <= t.keys[i]) return i;
    return kEntries - 1;
}

int64_t Interpolated(const Table& t, int64_t dpi) {
    const size_t upper = Upper(t, dpi);
    // At or beyond either end the end value holds, and an exact key needs no interpolation.
    // Returning here for the first key also keeps upper - 1 below from wrapping under zero.
    if (dpi <= t.keys[0] || dpi >= t.keys[kEntries - 1] || dpi == t.keys[upper]) return t.values[upper];
    const size_t lower = upper - 1;
    const double v = static_cast<double>(t.values[upper] - t.values[lower]) * static_cast<double>(dpi - t.keys[lower]) /
                         static_cast<double>(t.keys[upper] - t.keys[lower]) +
                     static_cast<double>(t.values[lower]);
    // The cast truncates toward zero, so half is added away from zero first. Between 200:10 and
    // 300:15, 250 dpi gives 12.5 and becomes 13; with both values negative it becomes -13.
    return static_cast<int64_t>(v >= 0 ? v + 0.5 : v - 0.5);
}

// What the filter holds for one field written as `text`.
double Expected(const vrx::FieldDesc& f, const std::string& text, const Table& sharedKeys, uint32_t dpi) {
    const auto divisor = static_cast<int64_t>(f.divisor);
    switch (f.encoding) {
        case vrx::Encoding::kPlain:
        case vrx::Encoding::kReserved: return static_cast<double>(Stored(text, 1));
        case vrx::Encoding::kScaled: return static_cast<double>(Stored(text, divisor)) / f.divisor;
        case vrx::Encoding::kArea: {
            const double s = dpi / kAreaResolution;
            // Truncated after scaling, not rounded: an area of 10 at 300 dpi is 2.5 and becomes 2.
            return std::trunc(static_cast<double>(Stored(text, 1)) * s * s);
        }
        case vrx::Encoding::kInterpolated:
            return static_cast<double>(Interpolated(ParseTable(text, divisor), dpi)) / f.divisor;
        case vrx::Encoding::kStepped: {
            const Table t = ParseTable(text, divisor);
            // Stepped values are compared as stored, without the division that scaled and
            // interpolated ones get.
            return static_cast<double>(t.values[Upper(t, dpi)]);
        }
        case vrx::Encoding::kSharedKeys: {
            const Table t = ParseTable(text, divisor);
            // The position comes from the keys of an earlier field, the value from this field's
            // own list.
            return static_cast<double>(t.values[Upper(sharedKeys, dpi)]);
        }
    }
    // NaN equals nothing, so an encoding that no case handles fails the comparison in the test.
    return std::nan("");
}

TEST(DefaultParameterFile, TheLibraryReadsTheSourcesValuesAtEveryResolution) {
    std::ifstream text(VRX_DEFAULT_PARAM_SOURCE);
    ASSERT_TRUE(text) << VRX_DEFAULT_PARAM_SOURCE;
    prm::Diagnostics d(VRX_DEFAULT_PARAM_SOURCE);
    const prm::Source source = prm::ParseSource(text, d);
    ASSERT_TRUE(d.empty());
    ASSERT_FALSE(source.sets.empty());
    const prm::Bytes file = ReadBytes(VRX_DEFAULT_PARAM_FILE);

    size_t checked = 0;
    for (uint32_t dpi : {150u, 250u, 300u, 600u}) {
        for (const prm::SourceSet& set : source.sets) {
            for (const prm::SourceBlock& block : set.blocks) {
                SCOPED_TRACE("set " + std::to_string(set.id) + " [" + block.name + "] at " + std::to_string(dpi));
                const prm::RecordKind* kind = prm::FindKind(block.name);
                const vrx::RecordKind* declared = vrx::FindRecordKind(block.name.c_str());
                ASSERT_TRUE(kind && declared);
                const auto decoded = kind->decodeAt(file, static_cast<uint16_t>(set.id), dpi);
                ASSERT_TRUE(decoded);
                EXPECT_FALSE(decoded->refused);
                ASSERT_EQ(decoded->fields.size(), declared->fields.size());
                Table lastTable;
                for (size_t i = 0; i < declared->fields.size(); ++i) {
                    const vrx::FieldDesc& f = declared->fields[i];
                    std::string value = "0";  // a reserved field left out
                    for (const prm::SourceField& given : block.fields)
                        if (given.name == f.name) value = given.value;
                    EXPECT_EQ(decoded->fields[i].first, f.name);
                    EXPECT_EQ(std::stod(decoded->fields[i].second), Expected(f, value, lastTable, dpi)) << f.name;
                    // Updated after the comparison, so a shared-keys field uses the table of the
                    // nearest earlier field for which HasKeys holds. The fields must therefore be
                    // visited in declared order.
                    if (vrx::HasKeys(f.encoding)) lastTable = ParseTable(value, static_cast<int64_t>(f.divisor));
                    ++checked;
                }
            }
        }
    }
    // Guards against passing without a single comparison, for example when the sets contain no
    // blocks.
    EXPECT_GT(checked, 0u);
}

TEST(DefaultParameterFile, DumpsBackToItsSource) {
    // Binary mode keeps the line ends as they are, since the dump must match the source byte for
    // byte.
    std::ifstream text(VRX_DEFAULT_PARAM_SOURCE, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_EQ(prmtest::DumpBytes(ReadBytes(VRX_DEFAULT_PARAM_FILE)), source)
        << "data/TqVRX.prm.txt is kept in the layout prmtool dump writes";
}

}  // namespace
