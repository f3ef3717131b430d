// Packing light pixels of a run into a 1-bit row (see LightBits.h).
//
// Columns before the first byte boundary and after the last whole group are
// packed one by one; in between, groups of eight (portable) or sixteen
// (SSE2) columns start on a byte boundary, so their bits fill whole bytes.
// SSE2 compares sixteen gray levels with their lowest light levels
// (unsigned a >= b exactly when max(a, b) == a), and the sign mask, column k
// in bit k, is turned around byte by byte so that column k lands in bit 7 - k.
#include "filters/hdbin/LightBits.h"

#include <algorithm>

#include "core/CpuLevel.h"
#include "toolkit/RowLoops.h"

namespace vrx {

namespace {
constexpr uint32_t kBitsPerByte = 8;
constexpr uint32_t kLastBit = kBitsPerByte - 1;
constexpr uint8_t kFlagBits = 3;

// Packs columns x..last of one byte, one by one; returns last + 1.
template <typename Light>
uint32_t PackColumns(uint8_t* out, uint32_t x, uint32_t last, Light& light) {
    uint32_t bits = 0;
    for (; x <= last; ++x) bits |= static_cast<uint32_t>(light(x)) << (kLastBit - x % kBitsPerByte);
    out[last / kBitsPerByte] |= static_cast<uint8_t>(bits);
    return x;
}

// Packs columns left..right where light(x): bit 7 - x % 8 of byte x / 8.
// groups(x, right) packs whole groups from the byte boundary x on and returns
// the first column it left (x itself when there is no faster path).
// Columns are below 65535, so x + 15 never wraps.
template <typename Light, typename Groups>
void PackRun(uint8_t* out, uint32_t left, uint32_t right, Light&& light, Groups&& groups) {
    uint32_t x = left;
    if (x % kBitsPerByte != 0) x = PackColumns(out, x, std::min(right, x | kLastBit), light);
    if (x > right) return;
    x = groups(x, right);
    for (; x + kLastBit <= right; x += kBitsPerByte) {
        uint32_t bits = 0;
        for (uint32_t i = 0; i < kBitsPerByte; ++i) bits |= static_cast<uint32_t>(light(x + i)) << (kLastBit - i);
        out[x / kBitsPerByte] |= static_cast<uint8_t>(bits);
    }
    if (x <= right) PackColumns(out, x, right, light);
}

// Applies group(x) to every whole group of sixteen columns from x; returns
// the first column after them.
template <typename Group>
uint32_t EachGroup(uint32_t x, uint32_t right, Group&& group) {
    constexpr uint32_t kGroup = 2 * kBitsPerByte;
    for (; x + kGroup - 1 <= right; x += kGroup) group(x);
    return x;
}

// The portable loops have no group path.
constexpr auto kNoGroups = [](uint32_t x, uint32_t) { return x; };

#ifdef VRX_SSE2
// Byte b with its bits in the opposite order.
struct ReversedBytes {
    uint8_t of[256];
    constexpr ReversedBytes() : of{} {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t r = 0;
            for (uint32_t k = 0; k < kBitsPerByte; ++k) r |= ((b >> k) & 1u) << (kLastBit - k);
            of[b] = static_cast<uint8_t>(r);
        }
    }
};
constexpr ReversedBytes kReversed;

// ORs the light bits of sixteen columns (lanes gray >= level) into out[0..1].
inline void StoreGroup(uint8_t* out, __m128i gray, __m128i level) {
    constexpr uint32_t kByteMask = 0xFF;
    const __m128i light = _mm_cmpeq_epi8(_mm_max_epu8(gray, level), gray);
    const uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(light));
    out[0] |= kReversed.of[mask & kByteMask];
    out[1] |= kReversed.of[mask >> kBitsPerByte];
}

inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif
}  // namespace

void SetLightBitsFlat(uint8_t* out, const uint8_t* gray, uint32_t left, uint32_t right, uint8_t level) {
    const auto light = [=](uint32_t x) { return gray[x] >= level; };
#ifdef VRX_SSE2
    if (UsesSse2Paths()) {
        const __m128i levels = _mm_set1_epi8(static_cast<char>(level));
        const auto group = [=](uint32_t x) { StoreGroup(out + x / kBitsPerByte, Load16(gray + x), levels); };
        PackRun(out, left, right, light, [&](uint32_t x, uint32_t last) { return EachGroup(x, last, group); });
        return;
    }
#endif
    PackRun(out, left, right, light, kNoGroups);
}

void SetLightBitsEdge(uint8_t* out, const uint8_t* gray, const uint8_t* flags, uint32_t left, uint32_t right,
                      const LightLevels& levels) {
    const auto light = [&](uint32_t x) { return gray[x] >= levels.byFlag[flags[x] & kFlagBits]; };
#ifdef VRX_SSE2
    if (UsesSse2Paths()) {
        // Flag bit 1 picks an edge level over the flat one, bit 0 the light side
        // over the dark side (flag 1 takes the flat level like flag 0).
        constexpr uint8_t kEdgeBit = 2, kSideBit = 1;
        const __m128i flatLevel = _mm_set1_epi8(static_cast<char>(levels.byFlag[0]));
        const __m128i darkLevel = _mm_set1_epi8(static_cast<char>(levels.byFlag[kEdgeBit]));
        const __m128i sideDiff = _mm_xor_si128(darkLevel, _mm_set1_epi8(static_cast<char>(levels.byFlag[kFlagBits])));
        const __m128i edgeBit = _mm_set1_epi8(static_cast<char>(kEdgeBit));
        const __m128i sideBit = _mm_set1_epi8(static_cast<char>(kSideBit));
        const auto group = [&](uint32_t x) {
            const __m128i f = Load16(flags + x);
            const __m128i isEdge = _mm_cmpeq_epi8(_mm_and_si128(f, edgeBit), edgeBit);
            const __m128i isLight = _mm_cmpeq_epi8(_mm_and_si128(f, sideBit), sideBit);
            const __m128i edgeLevel = _mm_xor_si128(darkLevel, _mm_and_si128(isLight, sideDiff));
            const __m128i level = _mm_xor_si128(flatLevel, _mm_and_si128(isEdge, _mm_xor_si128(flatLevel, edgeLevel)));
            StoreGroup(out + x / kBitsPerByte, Load16(gray + x), level);
        };
        PackRun(out, left, right, light, [&](uint32_t x, uint32_t last) { return EachGroup(x, last, group); });
        return;
    }
#endif
    PackRun(out, left, right, light, kNoGroups);
}

}  // namespace vrx
