// The record kinds prmtool knows, as it uses them: each field's name,
// meaning, shape, word and range, and the record's stored values as plain
// integers.  Built from the library's record declarations (RecordKinds.cpp);
// nothing here lists a field.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Notes.h"

namespace prm {

constexpr size_t kTableEntries = 5;

enum class Shape {
    kWord,        // one stored word
    kTable,       // five keys, five values
    kSharedKeys,  // five values on the keys of the table before
};

struct FieldKind {
    std::string name;
    std::string meaning;
    std::string encoding;  // how the library reads it, in words
    Shape shape = Shape::kWord;
    bool reserved = false;  // read and not used; may be left out of a source
    int bits = 16;          // of each stored value
    bool isSigned = true;
    int64_t divisor = 1;    // natural value = stored / divisor
    int64_t lowest = 0;     // stored range, the declared one or the word's own
    int64_t highest = 0;
};

// A field's stored values: a word uses values[0]; a shared-keys row leaves
// its keys zero.
struct FieldValue {
    std::array<int64_t, kTableEntries> keys{};
    std::array<int64_t, kTableEntries> values{};
};

using RecordValues = std::vector<FieldValue>;

// One decoded value at a resolution, as the filter sees it.
using DecodedField = std::pair<std::string, std::string>;

struct DecodedRecord {
    std::vector<DecodedField> fields;
    bool refused = false;  // the filter's own checks refuse the values (create gives 512)
};

struct RecordKind {
    std::string block;  // name of its block in the text form
    uint32_t index = 0; // record index in a section
    std::string title;  // what the record is for
    std::vector<FieldKind> fields;

    // The record's bytes.
    std::function<Bytes(const RecordValues&)> encode;
    // The record stored at `offset` of `file`, or nothing when it does not fit.
    std::function<std::optional<RecordValues>(const Bytes& file, size_t offset)> decode;
    // The values the library's decoder reads from section `setId` of the
    // file at `dpi`, or nothing when its read fails.
    std::function<std::optional<DecodedRecord>(const Bytes& file, uint16_t setId, uint32_t dpi)> decodeAt;
};

// Every record kind, by record index.
const std::vector<RecordKind>& Catalogue();

const RecordKind* FindKind(const std::string& block);
const RecordKind* FindKind(uint32_t index);

}  // namespace prm
