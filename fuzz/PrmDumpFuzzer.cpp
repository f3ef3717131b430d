// Fuzz target: prmtool's printer on arbitrary bytes, without a resolution or
// with one that the first byte chooses (it also prints what the library's
// decoders read there).
#include <sstream>

#include "Dumper.h"
#include "FuzzTarget.h"

namespace {
const uint32_t kResolutions[] = {150, 200, 300, 400, 600, 1, 65535};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    prm::DumpOptions options;
    if (data[0] != 0) options.dpi = kResolutions[data[0] % std::size(kResolutions)];
    const prm::Bytes file(data + 1, data + size);
    std::ostringstream out;
    prm::Diagnostics diagnostics("fuzz.prm");
    prm::Dump(file, options, out, diagnostics);
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    // The corpus holds the default file; a bare header starts a bare run.
    return {{3, 1, 0, 0xFF, 0xFF}};
}

}  // namespace vrxfuzz
