// Unpacking of the override record (see BinOverride.h).
#include "interface/BinOverride.h"

#include <cstddef>
#include <cstring>

#include "core/LittleEndian.h"

namespace vrx {

namespace {
// Both the largest accepted length and the size of the local copy, so the memcpy below cannot
// overrun the buffer.
constexpr uint32_t kOverrideBytes = sizeof(VRXBinOverride);
}  // namespace

bool UnpackBinOverride(const VRXBinOverride* record, HDbinOverride& out) {
    if (record == nullptr) return false;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(record);
    // All four bytes of the length word are read whatever length they state, so even a record of
    // length 1 must have them readable.
    const uint32_t length = LoadLE32(raw);
    if (length == 0 || length > kOverrideBytes) return false;

    // Only the stated bytes are taken from the caller; the zero fill supplies the rest. With
    // length 6, the word at offset 4 gets its two low bytes from the record and 0 for the upper
    // two.
    uint8_t bytes[kOverrideBytes] = {};
    std::memcpy(bytes, raw, length);
    auto word = [&](size_t offset) { return LoadLE32(bytes + offset); };
    out.edgeSensitivityDown = static_cast<int32_t>(word(offsetof(VRXBinOverride, edgeSensitivityDown)));
    out.thresholdBGDown = static_cast<int32_t>(word(offsetof(VRXBinOverride, thresholdBGDown)));
    out.noiseLevel = static_cast<int32_t>(word(offsetof(VRXBinOverride, noiseLevel)));
    out.levelBackground = word(offsetof(VRXBinOverride, levelBackground));
    return true;
}

}  // namespace vrx
