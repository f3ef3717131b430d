// Builds parameter files for tests: a chain of section headers, each naming
// up to ten records, and records made of plain values and resolution tables.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vrxtest {

using Bytes = std::vector<uint8_t>;
using Keys = std::array<int16_t, 5>;

// The resolution keys most tests use.
constexpr Keys kStandardKeys = {150, 200, 300, 400, 600};

class RecordBuilder {
public:
    RecordBuilder() = default;
    // A record that starts with the given bytes.
    explicit RecordBuilder(Bytes bytes) : bytes_(std::move(bytes)) {}
    RecordBuilder& U16(uint16_t v);
    RecordBuilder& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
    RecordBuilder& U32(uint32_t v);
    RecordBuilder& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    RecordBuilder& Table16(const Keys& keys, const std::array<int16_t, 5>& values);
    RecordBuilder& Table32(const Keys& keys, const std::array<int32_t, 5>& values);
    // A 16-bit table with the standard keys and one value at every key.
    RecordBuilder& Flat16(int16_t v) { return Table16(kStandardKeys, {v, v, v, v, v}); }
    RecordBuilder& Flat32(int32_t v) { return Table32(kStandardKeys, {v, v, v, v, v}); }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

class ParamFileBuilder {
public:
    // Adds a section with the given records (index 0 to 9 -> record bytes).
    ParamFileBuilder& Section(uint16_t id, const std::map<int, Bytes>& records);
    ParamFileBuilder& Section(uint16_t id, int recordIndex, const RecordBuilder& record) {
        return Section(id, {{recordIndex, record.bytes()}});
    }
    // The last section's next offset points back to the first header, so a
    // search for a missing identifier walks in a circle.
    ParamFileBuilder& LoopBack() {
        loopBack_ = true;
        return *this;
    }
    Bytes Build() const;

private:
    struct SectionData {
        uint16_t id;
        std::map<int, Bytes> records;
    };
    std::vector<SectionData> sections_;
    bool loopBack_ = false;
};

}  // namespace vrxtest
