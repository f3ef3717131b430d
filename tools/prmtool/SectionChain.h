// The section chain of a parameter file.
//
// Writing: sections in the order given, each header (26 bytes: identifier,
// next header's offset, an unread word, ten record offsets) followed by its
// records, the next header after them; all offsets are absolute and 16 bits
// wide, so every header and record must start within the first 64 KiB.  A
// record the section does not have, and the last section's next header, point
// at offset 65535, where the file has at most one byte left (so nothing may
// start there): the first read
// there fails, so the library reports the set or record as missing rather
// than decoding unrelated bytes.  Anything appended after the records (the
// notes block) must therefore keep the file within 64 KiB.
//
// Reading: the chain from offset 0 until a next offset leaves the file or
// comes back to a header already seen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Notes.h"

namespace prm {

constexpr uint32_t kHeaderBytes = 26;
constexpr uint32_t kRecordSlots = 10;
constexpr uint32_t kOffsetLimit = 65536;       // offsets are 16 bits wide
constexpr uint16_t kNowhere = 0xFFFF;          // where a missing set or record points

struct SectionRecords {
    uint16_t id = 0;
    std::vector<std::pair<uint32_t, Bytes>> records;  // record index, encoded record
};

// Where LayOut could not place something: the section and, for a record, its
// position in `records` (nullopt for the header itself or the trailer).
struct Misplaced {
    size_t section = 0;
    std::optional<size_t> record;
    uint32_t offset = 0;
};

struct Layout {
    Bytes file;
    std::vector<Misplaced> misplaced;  // empty when everything fits
    bool fits = true;  // the whole file, trailer included, within 64 KiB
};

Layout LayOut(const std::vector<SectionRecords>& sections, const Bytes& trailer);

struct ChainSection {
    uint16_t id = 0;
    uint32_t headerOffset = 0;
    std::array<uint16_t, kRecordSlots> recordOffsets{};
};

// The sections reachable from offset 0.  An empty chain (a file shorter than
// one header) is returned as such.
std::vector<ChainSection> ReadChain(const Bytes& file);

}  // namespace prm
