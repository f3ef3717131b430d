// Values in natural units.
//
// A field stored as an integer n with a divisor d (1, 10, 100, 1000 or 10000)
// stands for n / d.  The text form writes that quotient in plain decimal
// notation, and reading it back must give exactly n: a value with more
// decimals than the divisor holds (non-zero ones) is not representable.
// Canonical text drops trailing zeros of the fraction and a bare point, so
// 130 / 100 is "1.3" and 100 / 100 is "1".
#pragma once

#include <cstdint>
#include <string>

namespace prm {

enum class NaturalParse { kOk, kSyntax, kNotRepresentable, kTooLarge };

// Reads `text` (optional '-' or '+', digits, optional '.' and digits) as a
// multiple of 1 / divisor; `divisor` is a power of ten.
NaturalParse ParseNatural(const std::string& text, int64_t divisor, int64_t& stored);

// The canonical text of stored / divisor.
std::string FormatNatural(int64_t stored, int64_t divisor);

// The number of decimals a divisor holds (log10), or -1 if it is no power of ten.
int DecimalsOf(int64_t divisor);

}  // namespace prm
