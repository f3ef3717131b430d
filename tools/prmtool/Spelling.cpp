// Levenshtein distance over one row; close enough means at most a third of
// the name's letters differ.
#include "Spelling.h"

#include <algorithm>
#include <cctype>

namespace prm {

namespace {
constexpr size_t kLettersPerEdit = 3;

// After round i, row[j] is the distance between the first i letters of `a` and the first j of `b`;
// the starting row is j insertions.
size_t Distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs it as its diagonal.
            const size_t above = row[j];
            // tolower is undefined for negative values, hence the casts.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string ClosestName(const std::string& name, const std::vector<std::string>& candidates) {
    std::string best;
    // One above the edits allowed, as the comparison is strict: seven letters allow two edits, two
    // letters none. On a tie the earlier candidate stays.
    size_t bestDistance = name.size() / kLettersPerEdit + 1;
    for (const std::string& candidate : candidates) {
        const size_t d = Distance(name, candidate);
        if (d < bestDistance) best = candidate, bestDistance = d;
    }
    return best;
}

}  // namespace prm
