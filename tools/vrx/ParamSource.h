// The parameter file a run brings with --params: a TqVRX.prm as it is, or
// its text form, compiled here with prmtool's compiler.  A file with no NUL
// byte is the text form (a binary file always has some: its 16-bit offsets
// into a file of at most 64 KiB have zero high bytes in the first header).
#pragma once

#include <string>
#include <vector>

namespace vrxtool {

// The binary parameter file; throws std::runtime_error with the reasons
// (for the text form, one line per problem with its line number).
std::vector<unsigned char> LoadParameterFile(const std::string& path);

// The contents of a settings file for the run: the user's --ini (if any),
// then the lines vrx adds for its own options (later lines win).
// processMode: the HD binarization's process mode to set, or -1 for none.
std::vector<unsigned char> SettingsFileContents(const std::string& iniPath, int processMode);

}  // namespace vrxtool
