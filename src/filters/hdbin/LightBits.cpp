// Packing light pixels of a run into a 1-bit row (see LightBits.h).
//
// Portable: columns before the first byte boundary and after the last whole
// byte are packed one by one, whole bytes eight columns at a time.  SSE2:
// every group of sixteen columns from a multiple of sixteen that the run
// touches is compared at once (unsigned a >= b exactly when max(a, b) == a);
// its sign mask, column k in bit k, is cut to the run's columns and turned
// around byte by byte so that column k lands in bit 7 - k.  A group that
// would read past the readable columns falls back to the portable loop.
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
template <typename Light>
void PackRun(uint8_t* out, uint32_t left, uint32_t right, Light&& light) {
    uint32_t x = left;
    if (x % kBitsPerByte != 0) x = PackColumns(out, x, std::min(right, x | kLastBit), light);
    for (; x + kLastBit <= right; x += kBitsPerByte) {
        uint32_t bits = 0;
        for (uint32_t i = 0; i < kBitsPerByte; ++i) bits |= static_cast<uint32_t>(light(x + i)) << (kLastBit - i);
        out[x / kBitsPerByte] |= static_cast<uint8_t>(bits);
    }
    if (x <= right) PackColumns(out, x, right, light);
}

#ifdef VRX_SSE2
constexpr uint32_t kGroup = 2 * kBitsPerByte;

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

// Bits first..last (0 <= first <= last < 16) of a group's mask.
inline uint32_t GroupColumns(uint32_t first, uint32_t last) {
    return ((2u << last) - 1u) & ~((1u << first) - 1u);
}

// Packs columns left..right: group(x0) gives the light mask of columns
// x0..x0+15 (column x0 + k in bit k) for every group that can be read
// whole; the columns of a group that cannot are packed by PackRun.
template <typename Light, typename Group>
void PackRunByGroups(uint8_t* out, uint32_t left, uint32_t right, uint32_t readable, Light&& light,
                     Group&& group) {
    constexpr uint32_t kByteMask = 0xFF;
    constexpr uint32_t kGroupMask = kGroup - 1;
    for (uint32_t x0 = left & ~kGroupMask; x0 <= right; x0 += kGroup) {
        const uint32_t first = std::max(left, x0);
        if (x0 + kGroup > readable) {
            PackRun(out, first, right, light);
            return;
        }
        const uint32_t last = std::min(right, x0 + kGroupMask);
        const uint32_t mask = group(x0) & GroupColumns(first - x0, last - x0);
        uint8_t* bytes = out + x0 / kBitsPerByte;
        bytes[0] |= kReversed.of[mask & kByteMask];
        bytes[1] |= kReversed.of[mask >> kBitsPerByte];
    }
}

// Columns x..x+15 with gray >= level, column k in bit k.
inline uint32_t LightMask(__m128i gray, __m128i level) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(gray, level), gray)));
}

inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif
}  // namespace

void SetLightBitsFlat(uint8_t* out, const uint8_t* gray, uint32_t left, uint32_t right, uint8_t level,
                      uint32_t readable) {
    const auto light = [=](uint32_t x) { return gray[x] >= level; };
#ifdef VRX_SSE2
    if (UsesSse2Paths()) {
        const __m128i levels = _mm_set1_epi8(static_cast<char>(level));
        PackRunByGroups(out, left, right, readable, light, [=](uint32_t x) { return LightMask(Load16(gray + x), levels); });
        return;
    }
#else
    (void)readable;
#endif
    PackRun(out, left, right, light);
}

void SetLightBitsEdge(uint8_t* out, const uint8_t* gray, const uint8_t* flags, uint32_t left, uint32_t right,
                      const LightLevels& levels, uint32_t readable) {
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
            return LightMask(Load16(gray + x), level);
        };
        PackRunByGroups(out, left, right, readable, light, group);
        return;
    }
#else
    (void)readable;
#endif
    PackRun(out, left, right, light);
}

}  // namespace vrx
