// Class codes of a rectangle, a row piece at a time, and what the stages
// sum over them.
//
// The class map packs two codes a byte; loops over many pixels unpack a
// piece of a row to one code a byte first, so that the loop that reads the
// codes beside the gray levels is vectorised.  Pieces start at multiples of
// kClassPiece, so that a piece's codes (and the bits of a row mask) start at
// whole bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "filters/base/CVRX_Base.h"
#include "filters/base/ClassMap.h"
#include "toolkit/RowLoops.h"

namespace vrx {

constexpr uint32_t kClassPiece = 1024;  // pixels of a row unpacked at a time; a multiple of 8

// Calls piece(y, start, from, count, codes) for the pieces of every row of a
// non-empty `r` inside the page: `codes` holds the piece's codes from pixel
// `start` on, and the part inside `r` is `count` pixels from start + from.
// Stops at the first piece that returns false, and returns false then.
template <typename Piece>
bool ForEachClassPiece(const CVRX_Base& base, const ScanRect& r, Piece&& piece) {
    uint8_t codes[kClassPiece];
    for (uint32_t y = r.top; y <= r.bottom; ++y) {
        const uint8_t* classes = base.ClassRow(y);
        for (uint32_t start = r.left - r.left % kClassPiece; start <= r.right; start += kClassPiece) {
            const uint32_t count = std::min(kClassPiece, base.width - start);
            RunPixelLoop<UnpackClasses>(classes + start / kClassesPerByte, (count + 1) / kClassesPerByte, codes);
            const uint32_t from = std::max(start, r.left) - start;
            const uint32_t to = std::min(start + count - 1, r.right) - start;
            if (!piece(y, start, from, to - from + 1, codes)) return false;
        }
    }
    return true;
}

// What CodeSums adds up over a piece.  A piece's level sum stays below 2^32.
struct PieceSums {
    uint32_t pixels = 0;  // pixels of either code
    uint32_t levels = 0;  // their gray levels, summed
    uint8_t highest = 0;  // the highest code of the piece
};

// The pixels of a piece whose code is `a` or `b`: their count and level sum.
VRX_PIXEL_LOOP void CodeSums(const uint8_t* __restrict gray, const uint8_t* __restrict codes, size_t count, uint8_t a,
                             uint8_t b, PieceSums& sums) {
    uint32_t n = 0, levels = 0;
    uint8_t top = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t in = uint32_t{codes[i] == a} | uint32_t{codes[i] == b};
        n += in;
        levels += in * gray[i];
        top = std::max(top, codes[i]);
    }
    sums.pixels = n;
    sums.levels = levels;
    sums.highest = top;
}

}  // namespace vrx
