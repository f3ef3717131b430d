// Builds the path of a file that lies beside the library module: the module
// path is cut after its last separator and the file name appended, within a
// fixed budget of characters.
#include "platform/Platform.h"

#include <cstring>

namespace vrx::platform {

namespace {
bool IsSeparator(char c) {
#if defined(_WIN32)
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}
}  // namespace

bool JoinBesideModule(const char* modulePath, const char* fileName,
                      char (&out)[kMaxPathChars]) {
    out[0] = '\0';
    if (modulePath == nullptr || fileName == nullptr) return false;
    size_t dirLength = std::strlen(modulePath);
    while (dirLength > 0 && !IsSeparator(modulePath[dirLength - 1])) --dirLength;
    const size_t nameLength = std::strlen(fileName);
    if (dirLength + nameLength + 1 > kMaxPathChars) return false;
    std::memcpy(out, modulePath, dirLength);
    std::memcpy(out + dirLength, fileName, nameLength);
    out[dirLength + nameLength] = '\0';
    return true;
}

}  // namespace vrx::platform
