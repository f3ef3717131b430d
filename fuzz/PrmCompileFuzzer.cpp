// Fuzz target: prmtool's compiler on arbitrary text.  Text that compiles
// must give a file that its printer reads back.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "Compiler.h"
#include "Dumper.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    prm::Diagnostics diagnostics("fuzz.prm.txt");
    const std::optional<prm::Bytes> file = prm::CompileText(text, diagnostics);
    if (!file) return 0;
    std::ostringstream out;
    prm::Diagnostics dumped("fuzz.prm");
    if (!prm::Dump(*file, prm::DumpOptions{}, out, dumped)) {
        std::fprintf(stderr, "a compiled file is refused by the printer\n");
        std::abort();
    }
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    // The corpus holds the default source; these few lines start a bare run.
    const std::string text = "[set 1]\n";
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

}  // namespace vrxfuzz
