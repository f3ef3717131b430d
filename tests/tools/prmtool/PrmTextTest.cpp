// The text form: compile and dump are inverse on every record kind of the
// catalogue, notes come back where they were, and every kind of mistake is
// reported with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "NaturalValue.h"
#include "PrmTestText.h"
#include "RecordKinds.h"
#include "SectionChain.h"

namespace {

using prm::Bytes;
using prm::FieldKind;
using prm::RecordKind;
using prm::Shape;
using prmtest::CompileString;
using prmtest::DumpBytes;

// A stored value between the field's ends: the ends themselves and points
// between them, so that signs, fractions and the widest words all occur.
int64_t Spread(const FieldKind& f, size_t step) {
    // The steps cycle with period four. For a field from 0 to 255 they give 255, 0, 85 and 128;
    // for one from -128 to 127 they give 127, -128, -43 and 0. The last case stays in range as
    // long as the highest value is above the lowest: a field from 0 to 1 gives 0 + 0 + 1 = 1.
    const int64_t span = f.highest - f.lowest;
    switch (step % 4) {
        case 0: return f.highest;
        case 1: return f.lowest;
        case 2: return f.lowest + span / 3;
        default: return f.lowest + span / 2 + 1;
    }
}

// Uses the formatter's canonical spelling (35 with divisor 100 is "0.35"), so a dump can be
// compared with the source character by character.
std::string Value(const FieldKind& f, int64_t stored) { return prm::FormatNatural(stored, f.divisor); }

// A block giving every field of `kind` values that differ from field to
// field, tables with keys of their own; reserved fields (some of them 0) are
// left out when `withReserved` is false.
std::string BlockText(const RecordKind& kind, bool withReserved) {
    // The layout has to be exactly what the dumper writes unaided: fields in catalogue order, one
    // space around the equals sign and one between entries. The test that cuts the notes off
    // compares its dump with this text.
    std::string text = "[" + kind.block + "]\n";
    // Kept outside the field loop because a field with shared keys writes no keys of its own: it
    // repeats those of the table before it. This relies on the catalogue listing such a table
    // ahead of the fields that share its keys.
    std::string lastKeys[prm::kTableEntries];
    for (size_t i = 0; i < kind.fields.size(); ++i) {
        const FieldKind& f = kind.fields[i];
        // The index still advances past a skipped field, so the word values and table keys of the
        // remaining fields are the same with and without the reserved ones.
        if (f.reserved && !withReserved) continue;
        text += f.name + " = ";
        if (f.shape == Shape::kWord) {
            text += Value(f, Spread(f, i)) + "\n";
            continue;
        }
        for (size_t e = 0; e < prm::kTableEntries; ++e) {
            // Field 3 gets the keys 103, 203, 303 and so on. They ascend as the compiler demands,
            // and the added index keeps the keys of two tables in one block apart, so keys taken
            // from the wrong table would show.
            if (f.shape == Shape::kTable) lastKeys[e] = std::to_string(100 * (e + 1) + i);
            // Adding the entry number moves neighbouring entries to different points of the range;
            // with five entries the fifth comes back to the value of the first.
            text += (e == 0 ? "" : " ") + lastKeys[e] + ":" + Value(f, Spread(f, i + e));
        }
        text += "\n";
    }
    return text;
}

TEST(PrmRoundTrip, EveryRecordKindCompilesAndDumpsToItself) {
    // With an empty catalogue the loop below would run no checks and the test would still pass.
    ASSERT_FALSE(prm::Catalogue().empty());
    for (const RecordKind& kind : prm::Catalogue()) {
        // Leaving the reserved lines out is a case of its own: the dump must then not add them,
        // since it has to equal the source.
        for (bool withReserved : {true, false}) {
            SCOPED_TRACE(kind.block + (withReserved ? " with reserved fields" : ""));
            const std::string source = "[set 7 \"round trip\"]\n" + BlockText(kind, withReserved);
            std::string problems;
            const auto file = CompileString(source, &problems);
            ASSERT_TRUE(file) << problems;
            EXPECT_EQ(DumpBytes(*file), source);
        }
    }
}

TEST(PrmRoundTrip, AllKindsInOneSetAndSetsInFileOrder) {
    std::string source = "# parameter sets\n\n";
    // The ids are neither ascending nor descending, so a reader or dumper that sorted the sets
    // would fail; 65535 is the highest id the compiler takes.
    for (uint32_t id : {9u, 2u, 65535u}) {
        source += "[set " + std::to_string(id) + " \"set " + std::to_string(id) + "\"]  # trailing note\n";
        // Blocks are written in reverse catalogue order, so the dump has to follow the order of
        // the source and not that of the catalogue.
        for (auto kind = prm::Catalogue().rbegin(); kind != prm::Catalogue().rend(); ++kind)
            source += BlockText(*kind, false) + "\n";
    }
    source += "# the end\n";
    std::string problems;
    const auto file = CompileString(source, &problems);
    ASSERT_TRUE(file) << problems;
    EXPECT_EQ(DumpBytes(*file), source);

    // Sections in file order from offset 0, each record behind its header.
    const auto chain = prm::ReadChain(*file);
    // Fatal on a mismatch, because the lines below index the chain.
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0].id, 9);
    EXPECT_EQ(chain[0].headerOffset, 0u);
    EXPECT_EQ(chain[1].id, 2);
    EXPECT_EQ(chain[2].id, 65535);
    // The last kind of the catalogue was written first, as the loop above runs backwards, so its
    // record is the one directly behind the header. The offsets are looked up by the kind's index,
    // not by its place in the text.
    const RecordKind& last = prm::Catalogue().back();
    EXPECT_EQ(chain[0].recordOffsets[last.index], prm::kHeaderBytes) << "the first block follows its header";
}

TEST(PrmRoundTrip, CommentsAndBlankLinesComeBackInPlace) {
    const RecordKind& kind = prm::Catalogue().front();
    std::string block = BlockText(kind, false);
    // A comment before and after the first field, a blank line inside.
    const size_t firstField = block.find('\n') + 1;
    // Each offset is one past a newline. In "[b]\nf = 1\n" the first field starts at 4 and the
    // line after it at 10, so 10 - 1 is the newline that ends the field's own line.
    const size_t secondField = block.find('\n', firstField) + 1;
    // The three insertions go from back to front. Each one moves only text at or behind its own
    // position, so the offsets found above stay valid for the next.
    block.insert(secondField, "\n  # indented comment, kept as written\n");
    block.insert(secondField - 1, "   # after a value");
    block.insert(firstField, "# before the first field\n");
    // Covers a note with no space after its sign, a sign inside a quoted title that must not start
    // a note, and blank lines at the very end.
    const std::string source = "#!top\n[set 1 \"a title, with # inside\"]\n" + block + "\n\n";
    std::string problems;
    const auto file = CompileString(source, &problems);
    ASSERT_TRUE(file) << problems;
    EXPECT_EQ(DumpBytes(*file), source);
}

TEST(PrmRoundTrip, FileWithoutNotesDumpsCanonicallyAndRecompilesToTheSameRecords) {
    const RecordKind& kind = prm::Catalogue().front();
    // This is the text expected from the records alone: the title, the trailing note and the blank
    // line of the source below are gone, and one blank line stands between the sets.
    const std::string canonical = "[set 1]\n" + BlockText(kind, false) + "\n[set 2]\n" + BlockText(kind, false);
    const auto file = CompileString("[set 1 \"t\"] # x\n\n" + BlockText(kind, false) + "[set 2]\n" +
                                    BlockText(kind, false));
    ASSERT_TRUE(file);
    // Cut the notes block: what is left is what the library reads.
    const auto chain = prm::ReadChain(*file);
    // Each set has a single block, so the second set's record is the last one, and its offset plus
    // its size is where the records end.
    const size_t secondRecord = chain[1].recordOffsets[kind.index];
    // Encoding a record of placeholder values is a way to learn its size in bytes; the content
    // does not matter here.
    const size_t recordBytes = kind.encode(prm::RecordValues(kind.fields.size())).size();
    const Bytes records(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(secondRecord + recordBytes));
    EXPECT_EQ(DumpBytes(records), canonical);
    const auto again = CompileString(canonical);
    ASSERT_TRUE(again);
    // Compares over the length of the cut records, so what follows them in the second file is
    // ignored. That file has to be at least as long, since this form of std::equal does not check
    // its end.
    EXPECT_TRUE(std::equal(records.begin(), records.end(), again->begin())) << "same records, notes aside";
}

TEST(PrmLayout, MissingBlocksAndTheLastNextOffsetPointAtTheEndOfTheOffsetSpace) {
    const RecordKind& kind = prm::Catalogue().front();
    const auto file = CompileString("[set 3]\n" + BlockText(kind, false));
    ASSERT_TRUE(file);
    const auto chain = prm::ReadChain(*file);
    // With one set, the first header is also the last, so its next offset must hold the end marker
    // checked below.
    ASSERT_EQ(chain.size(), 1u);
    for (uint32_t slot = 0; slot < prm::kRecordSlots; ++slot)
        EXPECT_EQ(chain[0].recordOffsets[slot], slot == kind.index ? prm::kHeaderBytes : prm::kNowhere) << slot;
    // Read from the raw bytes rather than through the chain reader, which pins down the stored
    // form: bytes 2 and 3, low byte first, so 0x34 0x12 would mean 0x1234.
    EXPECT_EQ((*file)[2] | ((*file)[3] << 8), prm::kNowhere) << "next header";
    EXPECT_LE(file->size(), prm::kOffsetLimit);
}

TEST(NaturalValue, ReadsExactlyAndWritesCanonically) {
    struct Case {
        const char* text;
        // The stored value is the number times the divisor and has to come out whole: 1.300 with
        // 100 is 130, while 1.305 would need 130.5 and is not representable.
        int64_t divisor;
        prm::NaturalParse result;
        int64_t stored;
        const char* canonical;
    } cases[] = {
        {"0.35", 100, prm::NaturalParse::kOk, 35, "0.35"},
        {"1.300", 100, prm::NaturalParse::kOk, 130, "1.3"},
        {"1", 100, prm::NaturalParse::kOk, 100, "1"},
        {"-0.05", 100, prm::NaturalParse::kOk, -5, "-0.05"},
        {"+7", 1, prm::NaturalParse::kOk, 7, "7"},
        {".5", 10, prm::NaturalParse::kOk, 5, "0.5"},
        {"4294967295", 1, prm::NaturalParse::kOk, 4294967295, "4294967295"},
        {"0.0001", 10000, prm::NaturalParse::kOk, 1, "0.0001"},
        {"1.305", 100, prm::NaturalParse::kNotRepresentable, 0, nullptr},
        {"2.5", 1, prm::NaturalParse::kNotRepresentable, 0, nullptr},
        {"1e3", 1, prm::NaturalParse::kSyntax, 0, nullptr},
        {"", 1, prm::NaturalParse::kSyntax, 0, nullptr},
        {"-", 1, prm::NaturalParse::kSyntax, 0, nullptr},
        {"1.2.3", 100, prm::NaturalParse::kSyntax, 0, nullptr},
        {"99999999999999999999", 1, prm::NaturalParse::kTooLarge, 0, nullptr},
    };
    for (const Case& c : cases) {
        int64_t stored = 0;
        EXPECT_EQ(prm::ParseNatural(c.text, c.divisor, stored), c.result) << c.text;
        // Refused texts have no canonical form (the pointer is null) and no stored value to
        // compare, so they must leave the loop here.
        if (c.result != prm::NaturalParse::kOk) continue;
        EXPECT_EQ(stored, c.stored) << c.text;
        EXPECT_EQ(prm::FormatNatural(stored, c.divisor), c.canonical) << c.text;
    }
}

// ---- errors -------------------------------------------------------------

// The first field of a kind with the given shape, or null.
const FieldKind* FirstOf(const RecordKind& kind, Shape shape, bool scaled = false) {
    // Reserved fields are passed over because the blocks in these tests are built without them,
    // and a replacement needs a line to act on. Asking for a scaled field demands a divisor above
    // 1, so that its values can have decimals.
    for (const FieldKind& f : kind.fields)
        if (f.shape == shape && !f.reserved && (!scaled || f.divisor > 1)) return &f;
    return nullptr;
}

const RecordKind* KindWith(Shape shape, bool scaled = false) {
    // Null tells the caller that no kind has such a field; the error test insists on the word and
    // table shapes but treats shared keys as optional.
    for (const RecordKind& kind : prm::Catalogue())
        if (FirstOf(kind, shape, scaled) != nullptr) return &kind;
    return nullptr;
}

// `block` with the line of `field` replaced by `line` (or removed when empty).
std::string Replace(const std::string& block, const std::string& field, const std::string& line) {
    // The leading newline anchors the name at the start of a line, so "gain" is not found inside
    // "xgain". The field must be present: a failed search plus one wraps to 0, and the block's
    // header line would be replaced.
    const size_t at = block.find("\n" + field + " = ") + 1;
    const size_t end = block.find('\n', at) + 1;
    return block.substr(0, at) + (line.empty() ? "" : line + "\n") + block.substr(end);
}

// Line of `field` in a source that starts with one set header line.
int LineOf(const std::string& block, const std::string& field) {
    const size_t at = block.find("\n" + field + " = ");
    return 2 + static_cast<int>(std::count(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(at) + 1, '\n'));
}

TEST(PrmErrors, EachMistakeIsReportedWithItsLineAndField) {
    const RecordKind* wordKind = KindWith(Shape::kWord, true);
    const RecordKind* tableKind = KindWith(Shape::kTable);
    const RecordKind* sharedKind = KindWith(Shape::kSharedKeys);
    // Checked before the pointers are dereferenced below. The kind with shared keys is left out,
    // as its case is added further down if there is one.
    ASSERT_TRUE(wordKind && tableKind);
    const FieldKind& scaled = *FirstOf(*wordKind, Shape::kWord, true);
    const FieldKind& table = *FirstOf(*tableKind, Shape::kTable);
    const std::string words = BlockText(*wordKind, false);
    const std::string tables = BlockText(*tableKind, false);
    // The smallest stored value past the range: with a highest value of 255 and a divisor of 100
    // the text is "2.56".
    const std::string tooMuch = prm::FormatNatural(scaled.highest + 1, scaled.divisor);
    // One decimal more than the field can hold: for two decimals this is "0.001", a tenth of the
    // smallest step.
    const std::string finer = "0." + std::string(static_cast<size_t>(prm::DecimalsOf(scaled.divisor)), '0') + "1";

    struct Case {
        const char* what;
        std::string block;
        int line;
        std::string message;
    };
    std::vector<Case> cases = {
        {"unknown field", Replace(words, scaled.name, "no" + scaled.name + " = 1"), LineOf(words, scaled.name),
         "unknown field 'no" + scaled.name + "'"},
        {"misspelt field", Replace(words, scaled.name, scaled.name + "x = 1"), LineOf(words, scaled.name),
         "did you mean '" + scaled.name + "'"},
        {"missing field", Replace(words, scaled.name, ""), 2, "lacks field '" + scaled.name + "'"},
        {"out of range", Replace(words, scaled.name, scaled.name + " = " + tooMuch), LineOf(words, scaled.name),
         "field '" + scaled.name + "': " + tooMuch + " is out of range"},
        {"not representable", Replace(words, scaled.name, scaled.name + " = " + finer), LineOf(words, scaled.name),
         "is not representable"},
        {"not a number", Replace(words, scaled.name, scaled.name + " = abc"), LineOf(words, scaled.name),
         "'abc' is not a number"},
        {"six entries", Replace(tables, table.name, table.name + " = 1:1 2:1 3:1 4:1 5:1 6:1"),
         LineOf(tables, table.name), "exactly five key:value entries"},
        {"four entries", Replace(tables, table.name, table.name + " = 1:1 2:1 3:1 4:1"), LineOf(tables, table.name),
         "found 4"},
        {"keys not ascending", Replace(tables, table.name, table.name + " = 150:1 300:1 200:1 400:1 600:1"),
         LineOf(tables, table.name), "keys must ascend; 200 follows 300"},
        {"equal keys", Replace(tables, table.name, table.name + " = 150:1 150:1 200:1 400:1 600:1"),
         LineOf(tables, table.name), "keys must ascend"},
        {"key not a resolution", Replace(tables, table.name, table.name + " = 0:1 150:1 200:1 400:1 600:1"),
         LineOf(tables, table.name), "resolution key '0'"},
        {"entry without colon", Replace(tables, table.name, table.name + " = 150 200:1 300:1 400:1 600:1"),
         LineOf(tables, table.name), "'150' is not key:value"},
        {"unknown block", "[nosuch]\nmode = 1\n", 2, "unknown block [nosuch]"},
        {"block twice", words + words, 2 + static_cast<int>(std::count(words.begin(), words.end(), '\n')),
         "appears twice"},
        {"field twice", words + scaled.name + " = 1\n", 2 + static_cast<int>(std::count(words.begin(), words.end(), '\n')),
         "given twice"},
        {"no equals sign", words + "just words\n", 2 + static_cast<int>(std::count(words.begin(), words.end(), '\n')),
         "expected 'field = value'"},
        {"no value", words + "x =\n", 2 + static_cast<int>(std::count(words.begin(), words.end(), '\n')), "no value"},
        {"unclosed header", "[ade\n", 2, "must end with ']'"},
    };
    if (sharedKind != nullptr) {
        const FieldKind& shared = *FirstOf(*sharedKind, Shape::kSharedKeys);
        const std::string rows = BlockText(*sharedKind, false);
        // The keys 1 to 5 ascend and are five in number, but the generated tables use keys from
        // 100 up, so they cannot match the keys being shared.
        cases.push_back({"shared keys differ",
                         Replace(rows, shared.name, shared.name + " = 1:1 2:1 3:1 4:1 5:1"), LineOf(rows, shared.name),
                         "shares the keys of"});
    }
    for (const Case& c : cases) {
        std::string problems;
        EXPECT_FALSE(CompileString("[set 1 \"s\"]\n" + c.block, &problems)) << c.what;
        // Line and message are searched in the whole list, so further problems beside the expected
        // one do not fail a case.
        EXPECT_NE(problems.find(std::to_string(c.line) + ": "), std::string::npos) << c.what << "\n" << problems;
        EXPECT_NE(problems.find(c.message), std::string::npos) << c.what << "\n" << problems;
    }
}

// A block with every field 0 (tables on the usual keys), `field` replaced.
std::string ZeroBlock(const RecordKind& kind, const std::string& field, const std::string& value) {
    // All tables get the same five keys, which also satisfies fields that must share keys. The
    // given value is the whole right-hand side, so for a table it has to spell out its keys as
    // well.
    std::string text = "[" + kind.block + "]\n";
    for (const FieldKind& f : kind.fields) {
        if (f.reserved) continue;
        text += f.name + " = " +
                (f.name == field ? value : f.shape == Shape::kWord ? "0" : "150:0 200:0 300:0 400:0 600:0") + "\n";
    }
    return text;
}

TEST(PrmWarnings, ARecordItsFilterRefusesIsNamedAtItsBlock) {
    // The AAS filter refuses share bands out of order; where the third band
    // rises above the fourth only from 300 dpi, it is refused from there.
    const RecordKind* aas = prm::FindKind("aas");
    ASSERT_NE(aas, nullptr);
    // Passes the same zeros the other tables get, so this is the all-zero block: equal bands are
    // accepted, and any warning in the second half comes from the changed field alone. The
    // compiler is called directly because the test needs the warning flag, which the text helper
    // drops.
    std::istringstream accepted("[set 2]\n" + ZeroBlock(*aas, "highShare3", "150:0 200:0 300:0 400:0 600:0"));
    prm::Diagnostics clean("s");
    EXPECT_TRUE(prm::CompileText(accepted, clean));
    EXPECT_TRUE(clean.problems().empty());

    // At 150 and 200 the third band equals the fourth, both 0; from 300 it is 0.1 against 0. The
    // warning must therefore name 300 dpi, the first resolution that is refused.
    std::istringstream refused("[set 2]\n" + ZeroBlock(*aas, "highShare3", "150:0 200:0 300:0.1 400:0.1 600:0.1"));
    prm::Diagnostics d("s");
    EXPECT_TRUE(prm::CompileText(refused, d)) << "still a sound file";
    // A warning does not count here: the diagnostics are empty in this sense although the list of
    // problems holds one entry.
    EXPECT_TRUE(d.empty());
    ASSERT_EQ(d.problems().size(), 1u);
    EXPECT_TRUE(d.problems()[0].warning);
    EXPECT_EQ(d.problems()[0].line, 2);
    EXPECT_NE(d.problems()[0].message.find("refuse these values at 300 dpi"), std::string::npos)
        << d.problems()[0].message;
}

TEST(PrmErrors, SetHeadersAndSetIds) {
    const std::string block = BlockText(prm::Catalogue().front(), false);
    const int blockLines = static_cast<int>(std::count(block.begin(), block.end(), '\n'));
    struct Case {
        std::string source;
        int line;
        const char* message;
    } cases[] = {
        {"[set 4 \"a\"]\n" + block + "# note\n[set 4 \"b\"]\n" + block, blockLines + 3,
         "set 4 is already defined at line 1"},
        {"[set 65536]\n" + block, 1, "N from 0 to 65535"},
        {"[set x]\n" + block, 1, "N from 0 to 65535"},
        {"[set 1 \"open]\n" + block, 1, "one quoted text"},
        {block, 1, "before the first [set"},
        {"mode = 1\n", 1, "outside a record block"},
        // a file without a set would be no parameter file
        {"", 0, "at least one set"},
        {"# only a note\n\n", 0, "at least one set"},
    };
    for (const Case& c : cases) {
        std::string problems;
        EXPECT_FALSE(CompileString(c.source, &problems)) << c.source;
        // Takes the text before the first colon, so the expected problem has to be the first one
        // reported, not just one of several.
        EXPECT_EQ(problems.substr(0, problems.find(':')), std::to_string(c.line)) << problems;
        EXPECT_NE(problems.find(c.message), std::string::npos) << problems;
    }
}

TEST(PrmErrors, RecordsPastTheFirst64KiBAreRefusedAtTheirBlock) {
    // Enough sets of every block that the records run past 64 KiB.
    std::string all;
    for (const RecordKind& kind : prm::Catalogue()) all += BlockText(kind, false);
    const int setLines = 1 + static_cast<int>(std::count(all.begin(), all.end(), '\n'));
    size_t setBytes = prm::kHeaderBytes;
    for (const RecordKind& kind : prm::Catalogue())
        setBytes += kind.encode(prm::RecordValues(kind.fields.size())).size();
    // The smallest number of sets whose total size is above the limit. With a limit of 65536 and
    // sets of 1000 bytes it is 66: the last header is at 65000, and the records end at 66000.
    const size_t sets = prm::kOffsetLimit / setBytes + 1;
    std::string source;
    for (size_t s = 0; s < sets; ++s) source += "[set " + std::to_string(s) + "]\n" + all;

    std::string problems;
    EXPECT_FALSE(CompileString(source, &problems));
    // The first one past the limit: in the last set, whose header is still inside.
    const size_t lastHeader = (sets - 1) * setBytes;
    // If the last header were itself out of reach, the refusal would concern the set and not one
    // of its blocks, and the line worked out below would be wrong.
    ASSERT_LT(lastHeader, prm::kNowhere);
    size_t at = lastHeader + prm::kHeaderBytes;
    int line = static_cast<int>(sets - 1) * setLines + 2;
    for (const RecordKind& kind : prm::Catalogue()) {
        // What counts is where a record starts: one that begins below the marker is passed over
        // even if it ends beyond it. Offset and line advance together, so the line is that of the
        // block header whose record starts too far.
        if (at >= prm::kNowhere) break;
        at += kind.encode(prm::RecordValues(kind.fields.size())).size();
        const std::string block = BlockText(kind, false);
        line += static_cast<int>(std::count(block.begin(), block.end(), '\n'));
    }
    EXPECT_EQ(problems.substr(0, problems.find(':')), std::to_string(line)) << problems;
    EXPECT_NE(problems.find("past the first 64 KiB"), std::string::npos) << problems;

    // Fewer sets fit, but not with a long comment after them.
    std::string fitting;
    // Two sets fewer than above; the sum is written on the left so that the unsigned count cannot
    // wrap below zero.
    for (size_t s = 0; s + 2 < sets; ++s) fitting += "[set " + std::to_string(s) + "]\n" + all;
    ASSERT_TRUE(CompileString(fitting, &problems)) << problems;
    // Three sets' worth of comment on top of the sets that fit comes to one set more than the
    // count already known to pass the limit: 64000 + 3000 bytes in the example of 1000 bytes a
    // set.
    EXPECT_FALSE(CompileString(fitting + "# " + std::string(3 * setBytes, 'x') + "\n", &problems));
    EXPECT_NE(problems.find("must end within the first 64 KiB"), std::string::npos) << problems;
}

TEST(PrmDump, RefusesWhatIsNoParameterFile) {
    std::ostringstream out;
    prm::Diagnostics d("x");
    EXPECT_FALSE(prm::Dump(Bytes(10, 0), {}, out, d));
    // A record that runs past the end of the file.
    const RecordKind& kind = prm::Catalogue().front();
    auto file = CompileString("[set 1]\n" + BlockText(kind, false));
    ASSERT_TRUE(file);
    // Keeps the whole header and three bytes of the record, so the header can still be read and
    // the refusal has to come from the record's length.
    file->resize(prm::kHeaderBytes + 3);
    // A fresh collector, so the first problem read below belongs to the cut file and not to the
    // ten zero bytes above.
    prm::Diagnostics cut("x");
    EXPECT_FALSE(prm::Dump(*file, {}, out, cut));
    ASSERT_FALSE(cut.empty());
    EXPECT_NE(cut.problems()[0].message.find("runs past the end"), std::string::npos);
}

}  // namespace
