// The text form of a parameter file, as lines.
//
// A source is a list of sets, `[set N "title"]`, each holding record blocks,
// `[name]`, of `field = value` lines.  '#' starts a comment (outside a set
// title), blank lines are ignored.  Parsing keeps every line number for the
// messages of later checks, and keeps the lines that carry no record data
// (comments, blank lines, comments after a value) as notes anchored to the
// record line that follows them, so that a file written back in canonical
// layout shows them where they were.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "Diagnostics.h"
#include "Notes.h"

namespace prm {

struct SourceField {
    std::string name;
    std::string value;  // trimmed text after '='
    int line = 0;
};

struct SourceBlock {
    std::string name;
    int line = 0;
    std::vector<SourceField> fields;
};

struct SourceSet {
    uint32_t id = 0;
    std::string title;  // empty when the header has none
    int line = 0;
    std::vector<SourceBlock> blocks;
};

struct Source {
    std::vector<SourceSet> sets;
    Notes notes;
};

// Reads the lines of `in`; syntax errors are reported and their lines skipped.
Source ParseSource(std::istream& in, Diagnostics& diagnostics);

// Anchors of notes: a set header, a block header, a field line.
std::string SetAnchor(uint32_t setId);
std::string BlockAnchor(uint32_t setId, const std::string& block);
std::string FieldAnchor(uint32_t setId, const std::string& block, const std::string& field);

}  // namespace prm
