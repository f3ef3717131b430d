// The commands of vrx besides the filters: `info` prints what a file holds,
// `sheet` lays pages side by side into one PNG (the demo's contact sheet).
#pragma once

#include <string>
#include <vector>

namespace vrxtool {

// Returns the exit status (ExitCodes.h).
int RunInfo(const std::vector<std::string>& files);
int RunSheet(const std::vector<std::string>& files, const std::string& output, unsigned height);

}  // namespace vrxtool
