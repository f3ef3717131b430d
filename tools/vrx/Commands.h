// The commands of vrx besides the filters: `info` prints what a file holds,
// `sheet` lays pages side by side into one PNG (the demo's contact sheet).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrxtool {

// Returns the exit status (ExitCodes.h); pages above `mostPixels` are
// refused (ReadImageFile).
int RunInfo(const std::vector<std::string>& files, uint64_t mostPixels);
int RunSheet(const std::vector<std::string>& files, const std::string& output, unsigned height, uint64_t mostPixels);

}  // namespace vrxtool
