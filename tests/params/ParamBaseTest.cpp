// Parameter-file reader: section walk, resolution tables, failures.
#include <gtest/gtest.h>

#include <string>

#include "FilesBesideLibrary.h"
#include "params/CVRX_ParamBase.h"
#include "params/RecordReader.h"
#include "params/RecordWriter.h"

namespace {

using namespace vrx;
using vrxtest::ParamFileBuilder;

// Small records declared as the filters declare theirs.
template <template <class> class F>
struct TablePair {
    // F decides what a field holds: with Raw the whole table of keys and values, with Decoded the
    // single value for the reader's resolution.
    F<Interpolated16<int16_t>> interpolated{};
    F<Stepped16<int16_t>> stepped{};
};
template <class V, template <class> class... F>
void Visit(V& v, TablePair<F>&... r) {
    // The order of these calls is the order of the fields in the file. The parameter pack lets one
    // field list walk several forms of the record together, as Read(stored, read) needs.
    v(Field("interpolated", "a table read between its keys"), r.interpolated...);
    v(Field("stepped", "a table read at the upper bracket"), r.stepped...);
}

template <template <class> class F>
struct TableAndRow {
    F<Interpolated32<int32_t>> table{};
    // The row stores values without keys and takes its bracket from the table before it, so the
    // table must stay first.
    F<SharedKeys16<int32_t>> row{};
};
template <class V, template <class> class... F>
void Visit(V& v, TableAndRow<F>&... r) {
    v(Field("table", "a 32-bit table"), r.table...);
    v(Field("row", "values on the table's keys"), r.row...);
}

template <template <class> class F>
struct FourWords {
    F<Plain<uint16_t>> a{};
    F<Plain<uint16_t>> b{};
    F<Plain<uint32_t>> c{};
    F<Plain<uint16_t>> d{};
};
template <class V, template <class> class... F>
void Visit(V& v, FourWords<F>&... r) {
    // The short names matter beyond description: FailAfter("b", ...) below picks its field by this
    // one.
    v(Field("a", "first"), r.a...);
    v(Field("b", "second"), r.b...);
    v(Field("c", "third"), r.c...);
    v(Field("d", "fourth"), r.d...);
}
using vrxtest::RecordBuilder;
using vrxtest::WriteParamFile;

class ParamReader : public vrxtest::FilesBesideLibraryTest {};

TEST_F(ParamReader, WalksTheChainToTheThirdSection) {
    // Section 9 can be reached only by passing 7 and 8, and each section holds different values,
    // so a walk that stops early is noticed.
    WriteParamFile(ParamFileBuilder()
                       .Section(7, 1, RecordBuilder().U16(111))
                       .Section(8, 1, RecordBuilder().U16(222))
                       .Section(9, 1, RecordBuilder().U16(333).U16(444))
                       .Build());
    CVRX_ParamBase file;
    ASSERT_EQ(file.Open(), kOk);
    ASSERT_EQ(file.SeekRecord(9, 1), kOk);
    uint16_t a = 0, b = 0;
    EXPECT_TRUE(file.ReadU16(a));
    EXPECT_TRUE(file.ReadU16(b));
    EXPECT_EQ(a, 333);
    EXPECT_EQ(b, 444);
}

TEST_F(ParamReader, MissingSectionEndsAtTheChainsEndOrLoop) {
    WriteParamFile(ParamFileBuilder().Section(7, 1, RecordBuilder().U16(1)).Build());
    CVRX_ParamBase file;
    ASSERT_EQ(file.Open(), kOk);
    EXPECT_EQ(file.SeekRecord(8, 1), kReadFailure);
    // 65543 has 7 in its low 16 bits. It would match section 7 if the identifier were cut to 16
    // bits before the comparison.
    EXPECT_EQ(file.SeekRecord(65536 + 7, 1), kReadFailure) << "identifiers are 16-bit; 65543 never matches";

    // The last section now leads back into the chain, so the search for the absent 9 must notice
    // the loop to return at all. The same reader object is opened again on the new file.
    WriteParamFile(ParamFileBuilder()
                       .Section(7, 1, RecordBuilder().U16(1))
                       .Section(8, 1, RecordBuilder().U16(1))
                       .LoopBack()
                       .Build());
    ASSERT_EQ(file.Open(), kOk);
    EXPECT_EQ(file.SeekRecord(9, 1), kReadFailure);
}

TEST_F(ParamReader, RecordIndexOutsideTheSectionSeeksToTheStart) {
    WriteParamFile(ParamFileBuilder().Section(0x1234, 1, RecordBuilder().U16(1)).Build());
    CVRX_ParamBase file;
    ASSERT_EQ(file.Open(), kOk);
    // Section 0x1234 has one record, so index 10 does not exist. The seek still succeeds and
    // stands at the section's start, where the first word is the identifier.
    ASSERT_EQ(file.SeekRecord(0x1234, 10), kOk);
    uint16_t id = 0;
    ASSERT_TRUE(file.ReadU16(id));
    EXPECT_EQ(id, 0x1234);
}

TEST_F(ParamReader, MissingFileFailsToOpen) {
    CVRX_ParamBase file;
    EXPECT_EQ(file.Open(), kInvalid);
    // Seeking after a failed Open reports a read failure, a different code from that of Open.
    EXPECT_EQ(file.SeekRecord(1, 1), kReadFailure);
}

struct TableCase {
    uint32_t resolution;
    vrxtest::Keys keys;
    std::array<int16_t, 5> values;
    int16_t interpolated;
    int16_t stepped;
};

class ResolutionTable : public vrxtest::FilesBesideLibraryTest,
                        public testing::WithParamInterface<TableCase> {};

TEST_P(ResolutionTable, InterpolatedAndSteppedReads) {
    const TableCase& c = GetParam();
    // Both tables get the same keys and values, so the two results differ only through the way
    // each field is read.
    WriteParamFile(ParamFileBuilder()
                       .Section(1, 1, RecordBuilder().Table16(c.keys, c.values).Table16(c.keys, c.values))
                       .Build());
    CVRX_ParamBase file;
    ASSERT_EQ(file.Open(), kOk);
    ASSERT_EQ(file.SeekRecord(1, 1), kOk);
    TablePair<Raw> stored;
    TablePair<Decoded> read;
    ASSERT_EQ(RecordReader(file, c.resolution).Read(stored, read), kOk);
    EXPECT_EQ(read.interpolated, c.interpolated);
    EXPECT_EQ(read.stepped, c.stepped);
    EXPECT_EQ(stored.stepped.keys, c.keys) << "the stored form keeps whole tables";
    EXPECT_EQ(stored.stepped.values, c.values);
}

// At 250, halfway between 200 and 300, the values 10 and 15 interpolate to 12.5 and round away
// from zero to 13, or -13 when negative; the stepped read takes 15 from the upper key. At 175, the
// values 100 and 0 give 50 and 0. Outside the keys, the end value is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolutionTable,
    testing::Values(
        TableCase{300, {150, 200, 300, 400, 600}, {1, 2, 3, 4, 5}, 3, 3},       // on a key
        TableCase{250, {150, 200, 300, 400, 600}, {0, 10, 15, 0, 0}, 13, 15},   // 12.5 rounds up
        TableCase{250, {150, 200, 300, 400, 600}, {0, -10, -15, 0, 0}, -13, -15},
        TableCase{100, {150, 200, 300, 400, 600}, {7, 8, 9, 10, 11}, 7, 7},     // below the first key
        TableCase{1200, {150, 200, 300, 400, 600}, {7, 8, 9, 10, 11}, 11, 11},  // above the last key
        TableCase{175, {150, 200, 300, 400, 600}, {100, 0, 0, 0, 0}, 50, 0}),
    [](const testing::TestParamInfo<TableCase>& p) {
        // The index keeps the names unique, since 250 occurs twice and GoogleTest does not accept
        // duplicate names.
        return "at" + std::to_string(p.param.resolution) + "_" + std::to_string(p.index);
    });

TEST_F(ParamReader, Interpolated32RoundsHalfAwayFromZeroAndSharedRowsTakeItsBracket) {
    TableAndRow<Raw> stored;
    stored.table = {vrxtest::kStandardKeys, {0, 100001, 100002, 0, 0}};
    // The row has only values to set. The third belongs to the table's third key, and being
    // negative it also tests the sign when widened to 32 bits.
    stored.row.values = {1, 2, -3, 4, 5};
    WriteParamFile(ParamFileBuilder().Section(1, 1, RecordBuilder(EncodeRecord<TableAndRow>(stored))).Build());
    CVRX_ParamBase file;
    ASSERT_EQ(file.Open(), kOk);
    ASSERT_EQ(file.SeekRecord(1, 1), kOk);
    TableAndRow<Decoded> read;
    ASSERT_EQ(RecordReader(file, 250).Read(read), kOk);
    EXPECT_EQ(read.table, 100002);  // 100001.5
    EXPECT_EQ(read.row, -3) << "the upper bracket of 250 dpi is 300 dpi, sign-extended";
}

TEST_F(ParamReader, ShortRecordStopsAtTheFirstFailedRead) {
    // These four bytes cover a and b, so the first read to fail is that of the 32-bit c.
    WriteParamFile(ParamFileBuilder().Section(1, 1, RecordBuilder().U16(5).U16(6)).Build());
    CVRX_ParamBase file;
    ASSERT_EQ(file.Open(), kOk);
    ASSERT_EQ(file.SeekRecord(1, 1), kOk);
    FourWords<Decoded> r;
    // A value that is neither zero nor in the file shows whether the reader touches a field after
    // the failure.
    r.c = 99;
    r.d = 99;
    EXPECT_EQ(RecordReader(file, 300).Read(r), kReadFailure);
    EXPECT_EQ(r.a, 5);
    EXPECT_EQ(r.b, 6);
    EXPECT_EQ(r.c, 99u);
    EXPECT_EQ(r.d, 99) << "fields after the failure keep their values";
}

TEST_F(ParamReader, DecoderMayEndTheRecordAfterANamedField) {
    WriteParamFile(ParamFileBuilder().Section(1, 1, RecordBuilder().U16(5).U16(6).U32(7).U16(8)).Build());
    CVRX_ParamBase file;
    ASSERT_EQ(file.Open(), kOk);
    ASSERT_EQ(file.SeekRecord(1, 1), kOk);
    FourWords<Decoded> r;
    RecordReader in(file, 300);
    // The file holds all four fields, so only this request ends the record. It must come before
    // Read; c then keeps its initial 0 instead of the stored 7.
    in.FailAfter("b", kReadFailure);
    EXPECT_EQ(in.Read(r), kReadFailure);
    EXPECT_EQ(r.b, 6) << "the named field is still read";
    EXPECT_EQ(r.c, 0u);
}

TEST(LoadResultMapping, ReadAndRangeFailuresBecomeInvalid) {
    EXPECT_EQ(MapLoadResult(kOk), kOk);
    EXPECT_EQ(MapLoadResult(kOutOfMemory), kOutOfMemory);
    EXPECT_EQ(MapLoadResult(kInvalid), kInvalid);
    EXPECT_EQ(MapLoadResult(kReadFailure), kInvalid);
    // Codes without a mapping of their own become kInternal, and a positive value is no exception.
    EXPECT_EQ(MapLoadResult(-4), kInternal);
    EXPECT_EQ(MapLoadResult(1), kInternal);
}

}  // namespace
