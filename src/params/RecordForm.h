// The form in which a parameter record is declared, once, beside its filter.
//
// A record is a struct template over a field form F, its members in file
// order, each member's type naming how the file stores it; one Visit lists
// the same members with their names, meanings and ranges:
//
//   template <template <class> class F> struct CurveFields {
//       F<Plain<uint16_t>> curveX1{};    // {}: decoded records start at zero
//       F<Scaled16<100>> curveGamma{};
//   };
//   template <class V, template <class> class... F> void Visit(V& v, CurveFields<F>&... r) {
//       v(Field("curveX1", "input level of the first knot", 0, 255), r.curveX1...);
//       v(Field("curveGamma", "gamma of the middle segment"), r.curveGamma...);
//   }
//
// CurveFields<Decoded> is what the filter reads (integers and doubles);
// CurveFields<Raw> keeps what the file stores, tables with their keys.  The
// library's reader (RecordReader.h), the byte writer (RecordWriter.h), the
// generic raw form and the catalogue (RawRecord.h) are visitors of Visit.
// A new record is one such header plus one line in filters/RecordCatalogue.cpp.
//
// Names are the filters' field names.  A range is given in natural units (a
// field stored in hundredths has range 0.5..2 for 50..200 stored); without
// one the field may take any value its stored words hold.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vrx {

constexpr uint32_t kTableEntries = 5;
using TableKeys = std::array<int16_t, kTableEntries>;

// How a field is stored and decoded.
enum class Encoding : uint8_t {
    kPlain,         // one word, decoded as it stands
    kScaled,        // one signed word divided by the field's divisor into a double
    kArea,          // one signed 32-bit pixel area at 600 dpi, scaled by (resolution / 600)^2
    kInterpolated,  // five keys and five values, interpolated at the resolution
    kStepped,       // five keys and five values, the value at the upper bracket
    kSharedKeys,    // five values on the keys of the table before, at its upper bracket
    kReserved,      // one word the decoder reads and no stage uses
};

// The name, meaning and range of one field.
struct Field {
    const char* name;
    const char* meaning;
    double lowest = std::numeric_limits<double>::quiet_NaN();   // NaN: what the words hold
    double highest = std::numeric_limits<double>::quiet_NaN();

    constexpr Field(const char* fieldName, const char* fieldMeaning) : name(fieldName), meaning(fieldMeaning) {}
    constexpr Field(const char* fieldName, const char* fieldMeaning, double low, double high)
        : name(fieldName), meaning(fieldMeaning), lowest(low), highest(high) {}
};

// ---- stored forms -------------------------------------------------------

// One stored word of type S; converts to and from S so that tests and tools
// set and read it like the integer it is.
template <class S>
struct StoredWord {
    using Stored = S;
    S stored{};
    constexpr StoredWord() = default;
    constexpr StoredWord(S value) : stored(value) {}  // NOLINT: a stored word is its value
    constexpr operator S() const { return stored; }   // NOLINT
};

// Five keys and five values.
template <class S>
struct StoredTable {
    using Stored = S;
    TableKeys keys{};
    std::array<S, kTableEntries> values{};
};

// Five values that take their keys from the table before them.
struct StoredValues {
    using Stored = int16_t;
    std::array<int16_t, kTableEntries> values{};
};

// ---- encodings: the member types of a record ---------------------------
// Each names its stored form (the member type of the Raw form), the type the
// filter sees (Decoded), its encoding, word width, signedness and divisor.

template <class S, Encoding E, class D, int Divisor = 1>
struct WordEncoding : StoredWord<S> {
    using StoredWord<S>::StoredWord;
    using Decoded = D;
    static constexpr Encoding kEncoding = E;
    static constexpr int kBits = 8 * sizeof(S);
    static constexpr bool kSigned = std::is_signed_v<S>;
    static constexpr double kDivisor = Divisor;
};

template <class S, Encoding E, class D, int Divisor = 1>
struct TableEncoding : StoredTable<S> {
    using Decoded = D;
    constexpr TableEncoding() = default;
    constexpr TableEncoding(const StoredTable<S>& table) : StoredTable<S>(table) {}  // NOLINT
    constexpr TableEncoding(const TableKeys& tableKeys, const std::array<S, kTableEntries>& tableValues)
        : StoredTable<S>{tableKeys, tableValues} {}
    static constexpr Encoding kEncoding = E;
    static constexpr int kBits = 8 * sizeof(S);
    static constexpr bool kSigned = true;
    static constexpr double kDivisor = Divisor;
};

// Plain word of 16 or 32 bits, signed or not: Plain<int16_t>, Plain<uint32_t>.
template <class T>
struct Plain : WordEncoding<T, Encoding::kPlain, T> {
    static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4), "16- or 32-bit word");
    using WordEncoding<T, Encoding::kPlain, T>::WordEncoding;
};

// Signed word divided by 10, 100, 1000 or 10000 into a double.
template <int Divisor>
struct Scaled16 : WordEncoding<int16_t, Encoding::kScaled, double, Divisor> {
    using WordEncoding<int16_t, Encoding::kScaled, double, Divisor>::WordEncoding;
};
template <int Divisor>
struct Scaled32 : WordEncoding<int32_t, Encoding::kScaled, double, Divisor> {
    using WordEncoding<int32_t, Encoding::kScaled, double, Divisor>::WordEncoding;
};

// Signed 32-bit pixel area given for 600 dpi.
struct Area32 : WordEncoding<int32_t, Encoding::kArea, int32_t> {
    using WordEncoding<int32_t, Encoding::kArea, int32_t>::WordEncoding;
};

// A word that is read and not used; its name says what it stands for.
template <class S>
struct Reserved : WordEncoding<S, Encoding::kReserved, S> {
    using WordEncoding<S, Encoding::kReserved, S>::WordEncoding;
};

// 16-bit table interpolated into T, or into a double divided by Divisor.
template <class T, int Divisor = 1>
struct Interpolated16 : TableEncoding<int16_t, Encoding::kInterpolated, T, Divisor> {
    static_assert(Divisor == 1 || std::is_same_v<T, double>, "a scaled table decodes into a double");
    using TableEncoding<int16_t, Encoding::kInterpolated, T, Divisor>::TableEncoding;
};
template <class T>
struct Stepped16 : TableEncoding<int16_t, Encoding::kStepped, T> {
    using TableEncoding<int16_t, Encoding::kStepped, T>::TableEncoding;
};
template <class T>
struct Interpolated32 : TableEncoding<int32_t, Encoding::kInterpolated, T> {
    using TableEncoding<int32_t, Encoding::kInterpolated, T>::TableEncoding;
};
template <class T>
struct Stepped32 : TableEncoding<int32_t, Encoding::kStepped, T> {
    using TableEncoding<int32_t, Encoding::kStepped, T>::TableEncoding;
};

// Five 16-bit values on the keys of the table read before, stepped, into T.
template <class T>
struct SharedKeys16 : StoredValues {
    using Decoded = T;
    constexpr SharedKeys16() = default;
    constexpr SharedKeys16(const std::array<int16_t, kTableEntries>& v) : StoredValues{v} {}  // NOLINT
    static constexpr Encoding kEncoding = Encoding::kSharedKeys;
    static constexpr int kBits = 16;
    static constexpr bool kSigned = true;
    static constexpr double kDivisor = 1;
};

// ---- the two field forms ------------------------------------------------

template <class E>
using Decoded = typename E::Decoded;
template <class E>
using Raw = E;

// A table with one value at every key.
template <class S>
StoredTable<S> FlatTable(const TableKeys& keys, S value) {
    return StoredTable<S>{keys, {value, value, value, value, value}};
}

}  // namespace vrx
