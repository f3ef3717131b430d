// Bytes of a raw record: little-endian words; a table is five keys and then
// five values, a shared-keys row five values.
#include "params/RawRecord.h"

namespace vrx {

namespace {
constexpr size_t kKeyBytes = 2;

size_t WordBytes(int bits) { return static_cast<size_t>(bits) / 8; }

// The cast to unsigned makes a negative value shift out as two's complement: -2 in two bytes gives
// FE FF. Bits above the word's width are dropped without a check.
void PutWord(std::vector<uint8_t>& out, int64_t value, size_t bytes) {
    const auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Bytes gather in an unsigned value; narrowing to the word's width and widening again then sets
// the sign. FE FF gives -2 when signed, 65534 when not. Any width other than 2 is taken as 32
// bits.
int64_t GetWord(const uint8_t* at, size_t bytes, bool isSigned) {
    uint64_t bits = 0;
    for (size_t i = 0; i < bytes; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    if (bytes == 2) return isSigned ? static_cast<int16_t>(bits) : static_cast<int64_t>(static_cast<uint16_t>(bits));
    return isSigned ? static_cast<int32_t>(bits) : static_cast<int64_t>(static_cast<uint32_t>(bits));
}
}  // namespace

// Keys stay 16-bit whatever the value width: a 16-bit table takes 10 + 10 = 20 bytes, a 32-bit one
// 10 + 20 = 30.
size_t StoredSize(const FieldDesc& field) {
    const size_t word = WordBytes(field.bits);
    if (!HasValues(field.encoding)) return word;
    return (HasKeys(field.encoding) ? kTableEntries * kKeyBytes : 0) + kTableEntries * word;
}

std::vector<uint8_t> EncodeRaw(const std::vector<FieldDesc>& fields, const std::vector<RawValue>& values) {
    std::vector<uint8_t> out;
    // The shorter list ends the loop, so the values of a partly decoded record encode back to just
    // its complete fields.
    for (size_t f = 0; f < values.size() && f < fields.size(); ++f) {
        const FieldDesc& field = fields[f];
        const RawValue& v = values[f];
        const size_t word = WordBytes(field.bits);
        if (!HasValues(field.encoding)) {
            PutWord(out, v.word, word);
            continue;
        }
        if (HasKeys(field.encoding))
            for (int16_t key : v.keys) PutWord(out, key, kKeyBytes);
        for (int32_t value : v.values) PutWord(out, value, word);
    }
    return out;
}

size_t DecodeRaw(const std::vector<FieldDesc>& fields, const uint8_t* bytes, size_t size,
                 std::vector<RawValue>& values, size_t* used) {
    values.clear();
    size_t at = 0;
    for (const FieldDesc& field : fields) {
        // `at` never passes `size`, so the subtraction cannot wrap. A field is decoded whole or
        // not at all.
        if (size - at < StoredSize(field)) break;
        RawValue v;
        const size_t word = WordBytes(field.bits);
        if (!HasValues(field.encoding)) {
            v.word = GetWord(bytes + at, word, field.isSigned);
            at += word;
        } else {
            if (HasKeys(field.encoding))
                for (int16_t& key : v.keys) {
                    key = static_cast<int16_t>(GetWord(bytes + at, kKeyBytes, true));
                    at += kKeyBytes;
                }
            for (int32_t& value : v.values) {
                // Table values are read as signed whatever isSigned says.
                value = static_cast<int32_t>(GetWord(bytes + at, word, true));
                at += word;
            }
        }
        values.push_back(v);
    }
    // Bytes of an incomplete last field are not counted.
    if (used != nullptr) *used = at;
    return values.size();
}

}  // namespace vrx
