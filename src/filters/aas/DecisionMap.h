// The decision map of the AAS binarization: two bits per pixel.
//
// Pixel x of a row lies in byte x / 4 at bit position 6 − 2 × (x mod 4), the
// leftmost pixel of a byte in its two most significant bits.  Region
// decisions are combined by OR, so a pixel that one box makes black and
// another white ends as "diffuse".
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrx {

enum Decision : uint8_t {
    kUndecided = 0,
    kDecideBlack = 1,
    kDecideWhite = 2,
    kDecideDiffuse = 3,
};

constexpr uint32_t kDecisionsPerByte = 4;
constexpr uint32_t kDecisionBits = 2;
constexpr uint8_t kDecisionMask = 0x3;

constexpr size_t DecisionRowBytes(uint32_t width) {
    return (static_cast<size_t>(width) + kDecisionsPerByte - 1) / kDecisionsPerByte;
}

constexpr uint32_t DecisionShift(uint32_t x) {
    return (kDecisionsPerByte - 1 - x % kDecisionsPerByte) * kDecisionBits;
}

inline uint8_t ReadDecision(const uint8_t* row, uint32_t x) {
    return static_cast<uint8_t>((row[x / kDecisionsPerByte] >> DecisionShift(x)) & kDecisionMask);
}

inline void OrDecision(uint8_t* row, uint32_t x, uint8_t decision) {
    row[x / kDecisionsPerByte] = static_cast<uint8_t>(row[x / kDecisionsPerByte] | (decision << DecisionShift(x)));
}

inline void WriteDecision(uint8_t* row, uint32_t x, uint8_t decision) {
    uint8_t& byte = row[x / kDecisionsPerByte];
    byte = static_cast<uint8_t>((byte & ~(kDecisionMask << DecisionShift(x))) | (decision << DecisionShift(x)));
}

// Writes one 1-bit destination row: a pixel is white (1) when its decision
// is white.  The last byte of a row whose width is not a multiple of 8 holds
// 0 past the last pixel; bytes past ⌈width / 8⌉ are not written.
void PackWhiteRow(const uint8_t* decisions, uint32_t width, uint8_t* destination);

}  // namespace vrx
