// What a parameter file's records cannot hold: set titles, comment and blank
// lines, comments after a value.
//
// Each note is anchored to a record line (see PrmSource.h) or to the end of
// the file.  The compiler stores the notes after all records as a trailing
// block that no section points at: an eight-byte tag, a 32-bit little-endian
// length, then the notes as lines of text.  The library never reads it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace prm {

using Bytes = std::vector<uint8_t>;

constexpr const char* kEndAnchor = "end";

struct Notes {
    std::map<uint32_t, std::string> titles;                    // set id -> title
    std::map<std::string, std::vector<std::string>> before;    // anchor -> whole lines before it
    std::map<std::string, std::string> after;                  // anchor -> text after its value
    std::set<std::string> shown;  // reserved fields written out although 0

    bool operator==(const Notes& other) const {
        return titles == other.titles && before == other.before && after == other.after && shown == other.shown;
    }
};

// The trailing block holding `notes`.
Bytes EncodeNotes(const Notes& notes);

// The notes of a block that starts at `offset` of `file`, or nothing when no
// well-formed block starts there.
std::optional<Notes> DecodeNotes(const Bytes& file, size_t offset);

}  // namespace prm
