/*
 * Appends values low byte first to growing records, then lays sections and records out as one file
 * whose links are 16-bit offsets from the file's start.
 */
#include "ParamFileWriter.h"

#include <stdexcept>

namespace vrxtest {

namespace {
// Ten 2-byte record offsets start at byte 6, so the header ends at 6 + 20 = 26.
constexpr size_t kHeaderBytes = 26;
constexpr uint16_t kPastEnd = 0xFFFF;

// Overwrites bytes already present and never grows the file; at + 1 must lie inside it.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

RecordBuilder& RecordBuilder::U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

RecordBuilder& RecordBuilder::U32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
}

// All five keys come before the first value; they are not stored in pairs.
RecordBuilder& RecordBuilder::Table16(const Keys& keys, const std::array<int16_t, 5>& values) {
    for (int16_t k : keys) I16(k);
    for (int16_t v : values) I16(v);
    return *this;
}

RecordBuilder& RecordBuilder::Table32(const Keys& keys, const std::array<int32_t, 5>& values) {
    for (int16_t k : keys) I16(k);
    for (int32_t v : values) I32(v);
    return *this;
}

ParamFileBuilder& ParamFileBuilder::Section(uint16_t id, const std::map<int, Bytes>& records) {
    sections_.push_back({id, records});
    return *this;
}

Bytes ParamFileBuilder::Build() const {
    // Headers first, one after another from offset 0, then the records.
    Bytes file(kHeaderBytes * sections_.size(), 0);
    for (size_t s = 0; s < sections_.size(); ++s) {
        const size_t header = s * kHeaderBytes;
        const bool last = s + 1 == sections_.size();
        // With two sections the first links to 26 and the second holds 0xFFFF, or 0 when looping
        // back.
        const uint16_t next = last ? (loopBack_ ? 0 : kPastEnd) : static_cast<uint16_t>(header + kHeaderBytes);
        Put16(file, header, sections_[s].id);
        Put16(file, header + 2, next);
        for (const auto& [index, record] : sections_[s].records) {
            // Tested before each record because its start must fit 16 bits; the last record may
            // run past that limit.
            if (file.size() > 0xFFFF) throw std::length_error("parameter file beyond 64 KiB");
            // Indexes without a record keep offset 0.
            Put16(file, header + 6 + 2 * static_cast<size_t>(index), static_cast<uint16_t>(file.size()));
            file.insert(file.end(), record.begin(), record.end());
        }
    }
    return file;
}

}  // namespace vrxtest
