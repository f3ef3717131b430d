// The raw form of a record for tools: its field list, derived from the
// record's declaration (RecordForm.h), and its stored values in a form that
// does not depend on the record's type, with the bytes they make.
//
// A raw record keeps whole tables, keys and values, and every stored word,
// so bytes -> raw values -> bytes gives the bytes back.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "params/RecordForm.h"

namespace vrx {

// One field of a record's list.  lowest and highest are in natural units
// (stored value / divisor).
struct FieldDesc {
    const char* name;
    const char* meaning;
    Encoding encoding;
    int bits;          // 16 or 32: width of a word or of a table's values
    bool isSigned;     // of a plain or reserved word; table values are signed
    double divisor;    // 1 for unscaled fields
    double lowest;
    double highest;
};

// The stored value of one field: a word, or a table's keys and values (a
// shared-keys row uses values alone).
struct RawValue {
    int64_t word = 0;
    TableKeys keys{};
    std::array<int32_t, kTableEntries> values{};
};

// True for fields stored as five values (tables and shared-keys rows).
inline bool HasValues(Encoding e) {
    return e == Encoding::kInterpolated || e == Encoding::kStepped || e == Encoding::kSharedKeys;
}
inline bool HasKeys(Encoding e) { return e == Encoding::kInterpolated || e == Encoding::kStepped; }

// Bytes of one field in the file.
size_t StoredSize(const FieldDesc& field);

// The bytes of the first values.size() fields.
std::vector<uint8_t> EncodeRaw(const std::vector<FieldDesc>& fields, const std::vector<RawValue>& values);

// Decodes fields front to back from `size` bytes; returns how many were
// complete (fields.size() when the record was whole).  `used` receives the
// bytes they took.
size_t DecodeRaw(const std::vector<FieldDesc>& fields, const uint8_t* bytes, size_t size,
                 std::vector<RawValue>& values, size_t* used = nullptr);

// ---- derived from a declaration ----------------------------------------

namespace raw_detail {

class FieldLister {
public:
    template <class E>
    void operator()(const Field& f, const E&) {
        using S = typename E::Stored;
        const bool given = !std::isnan(f.lowest);
        const double lowest = given ? f.lowest : std::numeric_limits<S>::min() / E::kDivisor;
        const double highest = given ? f.highest : std::numeric_limits<S>::max() / E::kDivisor;
        fields.push_back(FieldDesc{f.name, f.meaning, E::kEncoding, E::kBits, std::is_signed_v<S>, E::kDivisor,
                                   lowest, highest});
    }
    std::vector<FieldDesc> fields;
};

class ToValues {
public:
    template <class E>
    void operator()(const Field&, const E& stored) {
        RawValue v;
        if constexpr (E::kEncoding == Encoding::kSharedKeys) {
            for (size_t i = 0; i < kTableEntries; ++i) v.values[i] = stored.values[i];
        } else if constexpr (E::kEncoding == Encoding::kInterpolated || E::kEncoding == Encoding::kStepped) {
            v.keys = stored.keys;
            for (size_t i = 0; i < kTableEntries; ++i) v.values[i] = stored.values[i];
        } else {
            v.word = stored.stored;
        }
        values.push_back(v);
    }
    std::vector<RawValue> values;
};

class FromValues {
public:
    explicit FromValues(const std::vector<RawValue>& values) : values_(values) {}
    template <class E>
    void operator()(const Field&, E& stored) {
        if (next_ >= values_.size()) return;
        const RawValue& v = values_[next_++];
        using S = typename E::Stored;
        if constexpr (E::kEncoding == Encoding::kSharedKeys) {
            for (size_t i = 0; i < kTableEntries; ++i) stored.values[i] = static_cast<S>(v.values[i]);
        } else if constexpr (E::kEncoding == Encoding::kInterpolated || E::kEncoding == Encoding::kStepped) {
            stored.keys = v.keys;
            for (size_t i = 0; i < kTableEntries; ++i) stored.values[i] = static_cast<S>(v.values[i]);
        } else {
            stored.stored = static_cast<S>(v.word);
        }
    }

private:
    const std::vector<RawValue>& values_;
    size_t next_ = 0;
};

template <template <template <class> class> class Fields>
void List(FieldLister& lister) {
    Fields<Raw> record;
    Visit(lister, record);
}

}  // namespace raw_detail

// The field list of one or more declarations stored one after the other.
template <template <template <class> class> class... Fields>
std::vector<FieldDesc> FieldsOf() {
    raw_detail::FieldLister lister;
    (raw_detail::List<Fields>(lister), ...);
    return lister.fields;
}

template <template <template <class> class> class Fields>
std::vector<RawValue> RawValuesOf(Fields<Raw> record) {
    raw_detail::ToValues to;
    Visit(to, record);
    return to.values;
}

// Fills `record` from values in field order; fields past the values keep
// theirs.
template <template <template <class> class> class Fields>
void AssignRawValues(const std::vector<RawValue>& values, Fields<Raw>& record) {
    raw_detail::FromValues from(values);
    Visit(from, record);
}

}  // namespace vrx
