// Shared shape of the fuzz targets.
//
// Each target defines LLVMFuzzerTestOneInput and a set of seed inputs.  Built
// with libFuzzer (clang, -DVRX_FUZZ=ON) the seeds start the corpus; built
// with any compiler, StandaloneDriver.cpp replays a deterministic stream of
// mutated seeds so that CTest exercises the target under the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds();

}  // namespace vrxfuzz
