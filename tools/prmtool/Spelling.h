// Nearest known name to a misspelt one, for "did you mean" hints.
#pragma once

#include <string>
#include <vector>

namespace prm {

// The candidate closest to `name` by edit distance (case ignored), or an
// empty string when none is close enough to be a likely misspelling.
std::string ClosestName(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace prm
