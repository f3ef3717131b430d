// The bytes of a record's stored form, in file order: a visitor of the
// record's declaration (RecordForm.h).  Words are little-endian; a table is
// its five keys, then its five values; a shared-keys row is its five values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "params/RecordForm.h"

namespace vrx {

class RecordWriter {
public:
    explicit RecordWriter(size_t fieldCount = std::numeric_limits<size_t>::max()) : left_(fieldCount) {}

    template <class E>
    void operator()(const Field&, const E& stored) {
        if (left_ == 0) return;
        --left_;
        if constexpr (E::kEncoding == Encoding::kSharedKeys) {
            for (int16_t v : stored.values) Word(v);
        } else if constexpr (E::kEncoding == Encoding::kInterpolated || E::kEncoding == Encoding::kStepped) {
            for (int16_t k : stored.keys) Word(k);
            for (auto v : stored.values) Word(v);
        } else {
            Word(stored.stored);
        }
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    template <class S>
    void Word(S value) {
        const auto bits = static_cast<uint32_t>(value);
        for (size_t i = 0; i < sizeof(S); ++i) bytes_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }

    size_t left_;
    std::vector<uint8_t> bytes_;
};

// The first `fieldCount` fields of `record` (all by default) as file bytes.
template <template <template <class> class> class Fields>
std::vector<uint8_t> EncodeRecord(Fields<Raw> record, size_t fieldCount = std::numeric_limits<size_t>::max()) {
    RecordWriter writer(fieldCount);
    Visit(writer, record);
    return writer.bytes();
}

}  // namespace vrx
