// Exact decimal reading and writing of scaled integers: digit by digit, no
// floating point anywhere, so that what is written reads back to the same
// stored integer.
#include "NaturalValue.h"

#include <cctype>

namespace prm {

namespace {
// Converts between decimal text and integers scaled by a power of ten. ParseNatural collects the
// digits on both sides of the point into one integer and pads it with zeros to the divisor's
// decimals; FormatNatural splits the integer again by quotient and remainder. Both take the number
// of fraction digits from DecimalsOf.
constexpr int64_t kDecimalBase = 10;
// Far above any 32-bit value at any divisor, far below the int64 limit.
constexpr int64_t kLargest = int64_t{1} << 50;
}  // namespace

// 1000 is divided three times and gives 3; 250 fails at 25. Zero and negative divisors skip the
// loop and give -1.
int DecimalsOf(int64_t divisor) {
    int decimals = 0;
    for (int64_t d = divisor; d > 1; d /= kDecimalBase) {
        if (d % kDecimalBase != 0) return -1;
        ++decimals;
    }
    return divisor >= 1 ? decimals : -1;
}

// With divisor 100, "1.3" collects 13 and is padded to 130. The output is written only on kOk.
NaturalParse ParseNatural(const std::string& text, int64_t divisor, int64_t& stored) {
    const int decimals = DecimalsOf(divisor);
    if (decimals < 0) return NaturalParse::kSyntax;
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';

    int64_t magnitude = 0;
    size_t digits = 0;
    auto addDigit = [&](char c) {
        magnitude = magnitude * kDecimalBase + (c - '0');
        // Checked after each digit, so the next multiplication by ten starts from at most 2^50 and
        // cannot overflow.
        return magnitude <= kLargest;
    };
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits)
        if (!addDigit(text[at])) return NaturalParse::kTooLarge;

    int fractionDigits = 0;
    bool lostDigits = false;
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
            if (fractionDigits < decimals) {
                if (!addDigit(text[at])) return NaturalParse::kTooLarge;
                ++fractionDigits;
            } else if (text[at] != '0') {
                // Only remembered here, so that trailing garbage, as in "1.305x", is still
                // reported as a syntax error.
                lostDigits = true;
            }
        }
    }
    // Digits are counted across both sides, so "5." and ".5" pass while "." does not.
    if (digits == 0 || at != text.size()) return NaturalParse::kSyntax;
    if (lostDigits) return NaturalParse::kNotRepresentable;
    for (; fractionDigits < decimals; ++fractionDigits)
        if (!addDigit('0')) return NaturalParse::kTooLarge;
    stored = negative ? -magnitude : magnitude;
    return NaturalParse::kOk;
}

std::string FormatNatural(int64_t stored, int64_t divisor) {
    const int decimals = DecimalsOf(divisor);
    const bool negative = stored < 0;
    // Negating in unsigned arithmetic also works for the lowest int64 value.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(stored) : static_cast<uint64_t>(stored);
    const uint64_t unit = static_cast<uint64_t>(divisor);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / unit);
    if (decimals <= 0) return text;
    std::string fraction = std::to_string(magnitude % unit);
    // Restores leading zeros: 5 / 100 leaves "5", which becomes "05" and prints as "0.05".
    fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

}  // namespace prm
