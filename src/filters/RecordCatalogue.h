// Every record kind of the parameter file that a filter reads: its record
// index, the name of its block in the text form, its field list, and its
// reading by the library's record reader, for the tools that compile and
// print parameter files.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Result.h"
#include "params/CVRX_ParamBase.h"
#include "params/RawRecord.h"

namespace vrx {

// One field as the filter holds it after decoding at a resolution.
struct DecodedValue {
    const char* name;
    double value;     // every decoded integer type fits a double exactly
    bool fractional;  // decoded into a double
};

// Reads the record at the file's position at `resolution`, as the filter's
// decoder does, into one value per field in declaration order.  kInvalid
// (with the values listed) when the filter's own checks refuse them.
using DecodeAt = Result (*)(CVRX_ParamBase& file, uint32_t resolution, std::vector<DecodedValue>& values);

struct RecordKind {
    uint32_t index;  // record index within a section, 0 to 9
    const char* block;
    const char* title;  // what the record tunes, in a few words
    std::vector<FieldDesc> fields;
    DecodeAt decodeAt;
};

// The kinds in record-index order.
const std::vector<RecordKind>& RecordCatalogue();

// The kind of a block name or a record index; null when there is none.
const RecordKind* FindRecordKind(const char* block);
const RecordKind* FindRecordKind(uint32_t index);

}  // namespace vrx
