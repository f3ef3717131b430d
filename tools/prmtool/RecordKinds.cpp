// prmtool's view of the library's record catalogue: field lists, stored
// forms and decoders all come from the records' declarations.
#include "RecordKinds.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "MemoryParamFile.h"
#include "filters/RecordCatalogue.h"
#include "params/RawRecord.h"

namespace prm {

namespace {
constexpr int kDoubleDigits = 15;

// The stored word, such as "i16" or "u32".
std::string WordText(const vrx::FieldDesc& f) {
    // Encodings that store table values count as signed whatever the declaration's flag says.
    // KindOf applies the same rule, so the word shown and the range checked agree.
    return std::string(f.isSigned || vrx::HasValues(f.encoding) ? "i" : "u") + std::to_string(f.bits);
}

std::string EncodingText(const vrx::FieldDesc& f) {
    const std::string word = WordText(f);
    // The divisor is shown only when it changes the value: 100 gives " /100", 1 gives nothing.
    const std::string scale = f.divisor != 1 ? " /" + std::to_string(std::llround(f.divisor)) : "";
    switch (f.encoding) {
        case vrx::Encoding::kPlain: return "value " + word;
        case vrx::Encoding::kScaled: return "value " + word + scale;
        case vrx::Encoding::kArea: return "area " + word + " at 600 dpi";
        case vrx::Encoding::kInterpolated: return "interpolated table " + word + scale;
        case vrx::Encoding::kStepped: return "stepped table " + word + scale;
        case vrx::Encoding::kSharedKeys: return "stepped row " + word;
        case vrx::Encoding::kReserved: return "reserved " + word;
    }
    // Reached only by a value that matches no case. The switch has no default, so a compiler that
    // checks enum switches can point out an encoding added later.
    return std::string();
}

// The shared-keys row is picked out first, so its shape does not depend on what HasKeys answers
// for it.
Shape ShapeOf(vrx::Encoding e) {
    if (e == vrx::Encoding::kSharedKeys) return Shape::kSharedKeys;
    return vrx::HasKeys(e) ? Shape::kTable : Shape::kWord;
}

FieldKind KindOf(const vrx::FieldDesc& f) {
    FieldKind k;
    k.name = f.name;
    k.meaning = f.meaning;
    k.encoding = EncodingText(f);
    k.shape = ShapeOf(f.encoding);
    k.reserved = f.encoding == vrx::Encoding::kReserved;
    k.bits = f.bits;
    k.isSigned = f.isSigned || vrx::HasValues(f.encoding);
    k.divisor = std::llround(f.divisor);
    // Ranges are declared in natural units; a declared range never reaches
    // beyond what the stored word holds.
    const int64_t wordLowest = k.isSigned ? -(int64_t{1} << (k.bits - 1)) : 0;
    // The shifts are done in 64 bits so that a 32-bit word does not overflow them. Sixteen bits
    // give -32768 to 32767 signed, or 0 to 65535 unsigned.
    const int64_t wordHighest = k.isSigned ? (int64_t{1} << (k.bits - 1)) - 1 : (int64_t{1} << k.bits) - 1;
    // Limits are rounded inwards, so no stored value falls outside the declared range. The 1e-9
    // absorbs floating-point error: 0.07 * 100 comes out just above 7, and a bare ceil would make
    // it 8.
    k.lowest = std::max(wordLowest, static_cast<int64_t>(std::ceil(f.lowest * f.divisor - 1e-9)));
    // The same allowance upwards: 0.29 * 100 comes out just below 29, and a bare floor would make
    // it 28.
    k.highest = std::min(wordHighest, static_cast<int64_t>(std::floor(f.highest * f.divisor + 1e-9)));
    return k;
}

// Fills both the word and the table of each raw value without looking at the field's encoding, so
// values[0] lands in both places.
std::vector<vrx::RawValue> ToRaw(const RecordValues& values) {
    std::vector<vrx::RawValue> raw(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        raw[i].word = values[i].values[0];
        for (size_t e = 0; e < kTableEntries; ++e) {
            // These casts keep 16 bits of a key and 32 bits of a value, so the numbers must be
            // within range before they get here.
            raw[i].keys[e] = static_cast<int16_t>(values[i].keys[e]);
            raw[i].values[e] = static_cast<int32_t>(values[i].values[e]);
        }
    }
    return raw;
}

// The reverse of ToRaw. `fields` and `raw` run in parallel, so `fields` must have at least as many
// entries as `raw`.
RecordValues FromRaw(const std::vector<vrx::FieldDesc>& fields, const std::vector<vrx::RawValue>& raw) {
    RecordValues values(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // A plain word goes to values[0] alone; its keys and other values stay zero.
        if (!vrx::HasValues(fields[i].encoding)) {
            values[i].values[0] = raw[i].word;
            continue;
        }
        for (size_t e = 0; e < kTableEntries; ++e) {
            values[i].keys[e] = raw[i].keys[e];
            values[i].values[e] = raw[i].values[e];
        }
    }
    return values;
}

// Decoded values as the filter holds them: integers exactly, doubles with
// the digits that tell them apart.
std::string DecodedText(const vrx::DecodedValue& v) {
    std::ostringstream text;
    // The classic locale keeps the decimal point a point and the digits ungrouped, whatever the
    // global locale is.
    text.imbue(std::locale::classic());
    if (v.fractional)
        text << std::setprecision(kDoubleDigits) << v.value;
    else
        text << static_cast<int64_t>(v.value);
    return text.str();
}

// The three functions stored here keep references to `library` and its fields, so the library's
// record must outlive the returned kind.
RecordKind Adapt(const vrx::RecordKind& library) {
    RecordKind kind;
    kind.block = library.block;
    kind.index = library.index;
    kind.title = library.title;
    for (const vrx::FieldDesc& f : library.fields) kind.fields.push_back(KindOf(f));
    const std::vector<vrx::FieldDesc>& fields = library.fields;
    kind.encode = [&fields](const RecordValues& values) { return vrx::EncodeRaw(fields, ToRaw(values)); };
    kind.decode = [&fields](const Bytes& file, size_t offset) -> std::optional<RecordValues> {
        // Without this check the subtraction below would wrap round to a huge length. An offset
        // equal to the file size passes and leaves zero bytes to decode.
        if (offset > file.size()) return std::nullopt;
        std::vector<vrx::RawValue> raw;
        // Anything short of the full field count is treated as no record, so a partly decoded one
        // is never returned.
        if (vrx::DecodeRaw(fields, file.data() + offset, file.size() - offset, raw) != fields.size())
            return std::nullopt;
        return FromRaw(fields, raw);
    };
    kind.decodeAt = [&library](const Bytes& file, uint16_t setId, uint32_t dpi) -> std::optional<DecodedRecord> {
        // Each call opens its own reader, so no position is carried over from an earlier call. The
        // record has to be sought before the library's decoder reads from it.
        MemoryParamFile reader(file);
        std::vector<vrx::DecodedValue> decoded;
        if (reader.Open() != vrx::kOk || reader.SeekRecord(setId, library.index) != vrx::kOk) return std::nullopt;
        const vrx::Result result = library.decodeAt(reader, dpi, decoded);
        // An invalid result is not a failed read: the decoded values are kept and marked as
        // refused, so that they can still be shown.
        if (result != vrx::kOk && result != vrx::kInvalid) return std::nullopt;
        DecodedRecord out;
        out.refused = result == vrx::kInvalid;
        for (const vrx::DecodedValue& v : decoded) out.fields.emplace_back(v.name, DecodedText(v));
        return out;
    };
    return kind;
}

}  // namespace

const std::vector<RecordKind>& Catalogue() {
    // Built on the first call and never changed afterwards, so the pointers FindKind hands out
    // stay valid.
    static const std::vector<RecordKind> kinds = [] {
        std::vector<RecordKind> adapted;
        for (const vrx::RecordKind& library : vrx::RecordCatalogue()) adapted.push_back(Adapt(library));
        return adapted;
    }();
    return kinds;
}

// The adapted kinds stand in the catalogue's order.
const RecordKind* Adapted(const vrx::RecordKind* library) {
    // `library` must point into the library's own catalogue array, because its distance from the
    // start is used as the index: the third entry gives Catalogue()[2]. Null passes through as
    // "not found".
    return library != nullptr ? &Catalogue()[static_cast<size_t>(library - vrx::RecordCatalogue().data())] : nullptr;
}

const RecordKind* FindKind(const std::string& block) { return Adapted(vrx::FindRecordKind(block.c_str())); }
const RecordKind* FindKind(uint32_t index) { return Adapted(vrx::FindRecordKind(index)); }

}  // namespace prm
