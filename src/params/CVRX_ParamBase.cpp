// Section walk, resolution tables and plain reads of the parameter file.
#include "params/CVRX_ParamBase.h"

#include <vector>

#include "params/RecordReader.h"
#include "platform/Platform.h"
#include "core/SafeConvert.h"

namespace vrx {

namespace {
// With one flag per possible 16-bit offset, any next value read from the file is a valid index
// into the visited flags.
constexpr uint32_t kOffsetSpace = 65536;  // offsets are 16 bits wide
}  // namespace

CVRX_ParamBase::~CVRX_ParamBase() { Close(); }

// An earlier stream is closed first, so Open can be called again. After a failure stream_ is null,
// and Read and Seek then return false.
Result CVRX_ParamBase::Open() {
    Close();
    char path[platform::kMaxPathChars];
    if (!platform::PathBesideLibrary(kParamFileName, path)) return kInvalid;
    stream_ = std::fopen(path, "rb");
    return stream_ != nullptr ? kOk : kInvalid;
}

void CVRX_ParamBase::Close() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
}

bool CVRX_ParamBase::Read(void* destination, uint32_t byteCount) {
    if (stream_ == nullptr || destination == nullptr) return false;
    // The item size is 1, so fread returns a byte count and a short read shows as a mismatch; the
    // destination may be partly overwritten by then.
    return std::fread(destination, 1, byteCount, stream_) == byteCount;
}

bool CVRX_ParamBase::Seek(uint32_t offset) {
    if (stream_ == nullptr) return false;
    return std::fseek(stream_, static_cast<long>(offset), SEEK_SET) == 0;
}

bool CVRX_ParamBase::ReadU16(uint16_t& value) {
    uint8_t bytes[2];
    if (!Read(bytes, sizeof bytes)) return false;
    // The low byte comes first in the file; building the value by shifts makes the result
    // independent of the host's byte order.
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool CVRX_ParamBase::ReadU32(uint32_t& value) {
    uint8_t bytes[4];
    if (!Read(bytes, sizeof bytes)) return false;
    // Each byte is widened to unsigned before its shift, as a top byte of 128 or more would
    // otherwise reach the sign bit of int.
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

// Section headers form a linked list starting at offset 0: id, offset of the next header, one
// unused word, then the record offsets, all 16 bits wide. On success the stream stands at the
// start of the record, ready for the reads that follow.
Result CVRX_ParamBase::SeekRecord(uint32_t sectionId, uint32_t recordIndex) {
    // A chain that comes back to a header it has visited can never reach the
    // wanted section; it ends like a failed read.
    std::vector<bool> visited(kOffsetSpace, false);
    uint32_t position = 0;
    for (;;) {
        // A chain whose last header points back to 0 ends here as well: with headers at 0 and 40
        // and no match, the third pass finds 0 already visited.
        if (visited[position]) return kReadFailure;
        visited[position] = true;
        uint16_t id = 0;
        uint16_t next = 0;
        if (!Seek(position) || !ReadU16(id) || !ReadU16(next)) return kReadFailure;
        // On a match the stream is just behind the next field, which is where the unused word and
        // the offset table are read from.
        if (id == sectionId) break;
        position = next;
    }
    uint16_t unused = 0;
    uint16_t offsets[kRecordsPerSection];
    if (!ReadU16(unused)) return kReadFailure;
    for (uint16_t& offset : offsets)
        if (!ReadU16(offset)) return kReadFailure;
    const uint32_t target = recordIndex < kRecordsPerSection ? offsets[recordIndex] : 0;
    return Seek(target) ? kOk : kReadFailure;
}

Result CVRX_ParamBase::ReadWords4(uint16_t (&words)[4]) {
    for (uint16_t& word : words)
        if (!ReadU16(word)) return kReadFailure;
    return kOk;
}

// Reads the key row and leaves the stream at the values behind it. With ascending keys 200, 300,
// 400, resolution 250 gives indices 0 and 1, and 300 gives 1 and 1. Below the first key both are
// 0, above the last both are the last index, so values are held at the ends and not extrapolated.
Result CVRX_ParamBase::FindBracket(uint32_t resolution, int16_t (&keys)[kTableEntries],
                                   uint16_t& lower, uint16_t& upper) {
    for (int16_t& key : keys) {
        uint16_t raw = 0;
        if (!ReadU16(raw)) return kReadFailure;
        key = static_cast<int16_t>(raw);
    }
    // Keys are signed 16-bit, so the resolution is compared in that form: 40000 becomes -25536 and
    // falls below every non-negative key.
    const auto at = static_cast<int16_t>(resolution & 0xFFFFu);
    lower = 0;
    upper = kTableEntries - 1;
    for (uint16_t i = 0; i < kTableEntries; ++i) {
        if (at < keys[i]) {
            upper = i;
            return kOk;
        }
        lower = i;
        if (at == keys[i]) {
            upper = i;
            return kOk;
        }
    }
    return kOk;
}

namespace {
// value[lower] + (value[upper] - value[lower]) * (resolution - key[lower]) /
// (key[upper] - key[lower]), rounded half away from zero.
template <typename Value>
double InterpolateBetween(uint32_t resolution, const int16_t (&keys)[kTableEntries],
                          uint16_t lower, uint16_t upper, const Value (&values)[kTableEntries]) {
    const uint32_t offset = resolution - static_cast<uint32_t>(static_cast<int32_t>(keys[lower]));
    // The subtraction is done in 64 bits because two 32-bit values can differ by more than an
    // int32 holds.
    const double span = static_cast<double>(static_cast<int64_t>(values[upper]) - values[lower]);
    // Not zero for indices from FindBracket: they differ only if the compared resolution lies
    // strictly between the two keys.
    const double keySpan = static_cast<double>(static_cast<int32_t>(keys[upper]) - keys[lower]);
    const double v = span * static_cast<double>(offset) / keySpan + static_cast<double>(values[lower]);
    // The callers truncate toward zero, so the added half does the rounding. Keys 200 and 300 with
    // values 10 and 15 give 12.5 at 250, which becomes 13; with -10 and -15 the result is -13.
    return v >= 0.0 ? v + 0.5 : v - 0.5;
}
}  // namespace

// Takes the keys and indices that FindBracket delivered. The whole row is read even when one entry
// decides the result, so that the stream ends up at the data behind it. A caller that passes
// values also gets the raw row.
Result CVRX_ParamBase::Interpolate(uint32_t resolution, const int16_t (&keys)[kTableEntries],
                                   uint16_t lower, uint16_t upper, int16_t& value,
                                   int16_t (*values)[kTableEntries]) {
    int16_t own[kTableEntries];
    int16_t (&table)[kTableEntries] = values != nullptr ? *values : own;
    for (int16_t& entry : table) {
        uint16_t raw = 0;
        if (!ReadU16(raw)) return kReadFailure;
        entry = static_cast<int16_t>(raw);
    }
    if (lower >= kTableEntries || upper >= kTableEntries) return kReadFailure;
    // Equal indices must bypass the formula, whose key span would be 0.
    if (lower == upper) {
        value = table[lower];
    } else {
        // Stored as a 16-bit value: the low 16 bits of the truncated result.
        value = static_cast<int16_t>(
            static_cast<uint16_t>(TruncToInt32(InterpolateBetween(resolution, keys, lower, upper, table))));
    }
    return kOk;
}

// Same steps as Interpolate, but the entries take four bytes each and the result keeps all 32
// bits. Choosing the wrong one of the two would shift every later read in the record.
Result CVRX_ParamBase::Interpolate32(uint32_t resolution, const int16_t (&keys)[kTableEntries],
                                     uint16_t lower, uint16_t upper, int32_t& value,
                                     int32_t (*values)[kTableEntries]) {
    int32_t own[kTableEntries];
    int32_t (&table)[kTableEntries] = values != nullptr ? *values : own;
    for (int32_t& entry : table) {
        uint32_t raw = 0;
        if (!ReadU32(raw)) return kReadFailure;
        entry = static_cast<int32_t>(raw);
    }
    if (lower >= kTableEntries || upper >= kTableEntries) return kReadFailure;
    value = lower == upper ? table[lower]
                           : TruncToInt32(InterpolateBetween(resolution, keys, lower, upper, table));
    return kOk;
}

Result CVRX_ParamBase::ReadCommonRecord(uint32_t resolution, BaseParamBlock& record) {
    return RecordReader(*this, resolution).Read(record);
}

// Folds read failures into kInvalid, so a damaged or truncated parameter file reaches the C
// interface as VRX_ERR_PARAM, not VRX_ERR_READ, when this result goes through MapResult.
Result MapLoadResult(Result loadResult) {
    switch (loadResult) {
        case kOk: return kOk;
        case kOutOfMemory: return kOutOfMemory;
        case kInvalid:
        case kReadFailure: return kInvalid;
        default: return kInternal;
    }
}

}  // namespace vrx
