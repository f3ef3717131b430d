// Raw records: the bytes of every catalogued record survive decoding into
// raw values and encoding back; declared layouts have the file's sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <set>
#include <string>

#include "filters/RecordCatalogue.h"
#include "filters/hdbin/HDbinParamRecord.h"
#include "params/RawRecord.h"
#include "params/RecordWriter.h"

namespace {

using namespace vrx;

// Fields are counted back to back with no padding, and the round-trip test sizes its buffer by
// this sum.
size_t RecordBytes(const RecordKind& kind) {
    size_t n = 0;
    for (const FieldDesc& f : kind.fields) n += StoredSize(f);
    return n;
}

// Worked out, the expected sizes are 100, 30, 96, 132 and 126 bytes; for record 9 that is 40 + 28
// + 8 + 20.
TEST(RecordCatalogue, KindsHaveTheFilesRecordSizesAndDistinctNames) {
    // Sizes from the file layouts: ADE 20 words and 3 tables; the curve 5
    // words and a table; record 9 two tables, 6 + 1 32-bit and 4 16-bit
    // words, two shared-keys rows; the colour records 66 and 63 words.
    const struct { const char* block; uint32_t index; size_t bytes; } expected[] = {
        {"ade", 1, 20 * 2 + 3 * 20}, {"hdbin-curve", 5, 5 * 2 + 20}, {"hdbin", 9, 2 * 20 + 7 * 4 + 4 * 2 + 2 * 10},
        {"color-single", 3, 66 * 2}, {"color-multi", 4, 63 * 2}};
    for (const auto& e : expected) {
        const RecordKind* kind = FindRecordKind(e.block);
        ASSERT_NE(kind, nullptr) << e.block;
        EXPECT_EQ(kind->index, e.index);
        EXPECT_EQ(FindRecordKind(e.index), kind);
        EXPECT_EQ(RecordBytes(*kind), e.bytes) << e.block;
        std::set<std::string> names;
        // The set holds std::string, so a repeated name is caught by its text even when the two
        // pointers differ.
        for (const FieldDesc& f : kind->fields) EXPECT_TRUE(names.insert(f.name).second) << f.name;
    }
    EXPECT_EQ(FindRecordKind("no-such-block"), nullptr);
}

TEST(RawRecord, BytesRoundTripThroughRawValues) {
    for (const RecordKind& kind : RecordCatalogue()) {
        std::vector<uint8_t> bytes(RecordBytes(kind));
        // The pattern runs 200, 237, 18, 55 and so on; 37 is odd, so 256 bytes in a row all differ
        // and a swapped or skipped byte shows in the comparison.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 200);
        std::vector<RawValue> values;
        size_t used = 0;
        ASSERT_EQ(DecodeRaw(kind.fields, bytes.data(), bytes.size(), values, &used), kind.fields.size());
        EXPECT_EQ(used, bytes.size());
        EXPECT_EQ(EncodeRaw(kind.fields, values), bytes) << kind.block;

        // A record cut inside its last field decodes all fields before it.
        EXPECT_EQ(DecodeRaw(kind.fields, bytes.data(), bytes.size() - 1, values), kind.fields.size() - 1);
    }
}

TEST(RawRecord, TypedAndGenericFormsWriteTheSameBytes) {
    HDbinParamRaw r;
    r.meanRadius = {{100, 200, 300, 400, 500}, {1, -2, 3, -4, 5}};
    // The top bit is set, so this value does not fit a signed 32-bit word, where the same bits
    // mean -19088744.
    r.edgeVariance = 0xFEDCBA98u;
    r.mixedRatio = -300;
    r.noiseAreaSlot = -7;
    r.noiseArea.values = {9, 8, 7, 6, -5};
    const std::vector<FieldDesc> fields = FieldsOf<HDbinMainFields>();
    const std::vector<RawValue> values = RawValuesOf<HDbinMainFields>(r);
    EXPECT_EQ(EncodeRaw(fields, values), EncodeRecord<HDbinMainFields>(r));
    // Index 2 is the place of edgeVariance in HDbinMainFields; reordering that list means changing
    // this index.
    EXPECT_EQ(values[2].word, 0xFEDCBA98) << "unsigned words stay unsigned";

    HDbinParamRaw back;
    AssignRawValues<HDbinMainFields>(values, back);
    // Comparing encoded bytes covers the fields that the list stores, without needing an equality
    // operator on the struct.
    EXPECT_EQ(EncodeRecord<HDbinMainFields>(back), EncodeRecord<HDbinMainFields>(r));
}

TEST(RawRecord, RangesDefaultToWhatTheWordsHoldInNaturalUnits) {
    const std::vector<FieldDesc> fields = FieldsOf<HDbinMainFields>();
    auto find = [&](const char* name) {
        for (const FieldDesc& f : fields)
            if (std::strcmp(f.name, name) == 0) return f;
        // ASSERT macros return no value, so they cannot be used in this lambda; the failure is
        // recorded and the first field returned to let the test go on.
        ADD_FAILURE() << name;
        return fields[0];
    };
    EXPECT_EQ(find("defaultLevel").highest, kMaxDefaultLevel);
    EXPECT_EQ(find("mixedRatio").divisor, 1000.0);
    // 4294967295 is 2^32 - 1, the highest unsigned 32-bit word.
    EXPECT_EQ(find("edgeVariance").highest, 4294967295.0);
    EXPECT_EQ(find("blackEdgeShift").lowest, 0.0);
    EXPECT_EQ(find("minChildArea").encoding, Encoding::kArea);
}

}  // namespace
