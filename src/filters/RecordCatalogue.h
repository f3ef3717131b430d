// Every record kind of the parameter file that a filter reads: its record
// index, the name of its block in the text form, and its field list, for
// the tools that compile and print parameter files.
#pragma once

#include <cstdint>
#include <vector>

#include "params/RawRecord.h"

namespace vrx {

struct RecordKind {
    uint32_t index;  // record index within a section, 0 to 9
    const char* block;
    std::vector<FieldDesc> fields;
};

// The kinds in record-index order.
const std::vector<RecordKind>& RecordCatalogue();

// The kind of a block name or a record index; null when there is none.
const RecordKind* FindRecordKind(const char* block);
const RecordKind* FindRecordKind(uint32_t index);

}  // namespace vrx
