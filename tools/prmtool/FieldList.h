// The field list of `prmtool fields`, generated from the record declarations.
#pragma once

#include <ostream>
#include <string>

namespace prm {

// Every record block with its fields (name, encoding, range, meaning), or
// only the block named `record` (its block name or record index).  False
// when no record has that name.
bool PrintFields(std::ostream& out, const std::string& record);

}  // namespace prm
