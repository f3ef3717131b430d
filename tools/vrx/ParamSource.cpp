// Reading --params and --ini for the private library folder.
#include "ParamSource.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#if __has_include("Compiler.h")
#include "Compiler.h"
#define VRX_HAVE_PRM_COMPILER 1
#endif

namespace vrxtool {

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<unsigned char> LoadParameterFile(const std::string& path) {
    std::vector<unsigned char> bytes = ReadAll(path);
    // An empty file has no NUL byte either, so without this test it would go on as the text form.
    if (bytes.empty()) throw std::runtime_error(path + " is empty");
    // One NUL byte anywhere marks the file as binary, and it is returned unchanged and unchecked.
    if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) return bytes;
#ifdef VRX_HAVE_PRM_COMPILER
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    prm::Diagnostics diagnostics(path);
    const std::optional<prm::Bytes> compiled = prm::CompileText(text, diagnostics);
    // Any diagnostic refuses the file, even when the compiler also returned a result.
    if (!compiled || !diagnostics.empty()) {
        std::ostringstream problems;
        diagnostics.Print(problems);
        std::string message = problems.str();
        // The last newline is cut so that the message ends like the other errors; newlines between
        // problems stay.
        if (!message.empty() && message.back() == '\n') message.pop_back();
        throw std::runtime_error(message.empty() ? path + ": cannot be compiled" : message);
    }
    return std::vector<unsigned char>(compiled->begin(), compiled->end());
#else
    throw std::runtime_error(path + " is a text parameter file, and this vrx was built without prmtool's compiler");
#endif
}

std::vector<unsigned char> SettingsFileContents(const std::string& iniPath, int processMode) {
    std::vector<unsigned char> contents;
    if (!iniPath.empty()) contents = ReadAll(iniPath);
    // Mode 0 is a real value to write; only negative numbers mean none. With no path and no mode
    // the result is empty.
    if (processMode >= 0) {
        // The leading newline keeps the added text off the user's last line when that file does
        // not end in one.
        const std::string line = "\n# added by vrx --mode\nTqVRX.HDBIN2.ProcessMode = " + std::to_string(processMode) + "\n";
        contents.insert(contents.end(), line.begin(), line.end());
    }
    return contents;
}

}  // namespace vrxtool
