// Why a create call refused its parameter set, in the terms of the text
// form: the file is missing, the set is not in it, the set has no block for
// the filter, or the block is there and holds a value the filter refuses.
#pragma once

#include <cstdint>
#include <string>

#include "FilterOptions.h"

namespace vrxtool {

// `prmPath` is the TqVRX.prm the library read, `shownAs` the name the user
// knows it by; the result is one sentence.
std::string DiagnoseParameterFailure(const std::string& prmPath, const std::string& shownAs, uint32_t set,
                                     const FilterOptions& filter);

}  // namespace vrxtool
