// Replays fuzz inputs without libFuzzer.
//
//   fuzz_target FILE...      runs each file once (a crash reproducer)
//   fuzz_target [COUNT]      runs COUNT mutated seeds from a fixed random
//                            stream (default 2000), the same on every run
//
// Mutations are the usual cheap ones: overwrite, insert and erase bytes,
// truncate, and splice a little-endian boundary value into a word.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "FuzzTarget.h"

namespace {

constexpr unsigned kDefaultRuns = 2000;
constexpr unsigned kMaxMutations = 8;
constexpr uint32_t kSeed = 0x5eed1234u;

using Bytes = std::vector<uint8_t>;

void Mutate(Bytes& input, std::mt19937& rng) {
    static const uint32_t kBoundaries[] = {0u, 1u, 0x7Fu, 0x80u, 0xFFu, 0x7FFFu, 0x8000u, 0xFFFFu,
                                           0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    const unsigned mutations = 1 + rng() % kMaxMutations;
    for (unsigned m = 0; m < mutations; ++m) {
        const size_t at = input.empty() ? 0 : rng() % input.size();
        switch (rng() % 5) {
            case 0:
                if (!input.empty()) input[at] = static_cast<uint8_t>(rng());
                break;
            case 1:
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng()));
                break;
            case 2:
                if (!input.empty()) input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 3:
                input.resize(at);
                break;
            default: {
                const uint32_t v = kBoundaries[rng() % std::size(kBoundaries)];
                for (size_t b = 0; b < 4 && at + b < input.size(); ++b) input[at + b] = static_cast<uint8_t>(v >> (8 * b));
                break;
            }
        }
    }
}

int RunFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    const Bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]).find_first_not_of("0123456789") != std::string::npos) {
        for (int i = 1; i < argc; ++i)
            if (RunFile(argv[i]) != 0) return 1;
        return 0;
    }
    const unsigned runs = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : kDefaultRuns;
    const std::vector<Bytes> seeds = vrxfuzz::Seeds();
    std::mt19937 rng(kSeed);
    for (const Bytes& seed : seeds) LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (unsigned i = 0; i < runs; ++i) {
        Bytes input = seeds[rng() % seeds.size()];
        Mutate(input, rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%u mutated inputs ran\n", runs);
    return 0;
}
