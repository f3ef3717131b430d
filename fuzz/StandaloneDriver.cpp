// Replays fuzz inputs without libFuzzer.
//
//   fuzz_target [PATH...] [COUNT]
//       runs each file once, and each file of each folder PATH (a corpus);
//       with COUNT, or with no PATH at all, then runs COUNT mutated seeds
//       from a fixed random stream (default 2000), the same on every run
//   fuzz_target --write-seeds FOLDER
//       writes the target's seeds into FOLDER, one file each (seed-N)
//
// Mutations are the usual cheap ones: overwrite, insert and erase bytes,
// truncate, and splice a little-endian boundary value into a word.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

int RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
        return 1;
    }
    const Bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return 0;
}

// Every file of a corpus folder, in name order (the same on every run).
int RunFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        if (RunFile(file) != 0) return 1;
    std::printf("%zu corpus files of %s ran\n", files.size(), folder.string().c_str());
    return 0;
}

int WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::vector<Bytes> seeds = vrxfuzz::Seeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        if (!out) return 1;
    }
    return 0;
}

void RunMutated(unsigned runs) {
    const std::vector<Bytes> seeds = vrxfuzz::Seeds();
    std::mt19937 rng(kSeed);
    for (const Bytes& seed : seeds) LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (unsigned i = 0; i < runs; ++i) {
        Bytes input = seeds[rng() % seeds.size()];
        Mutate(input, rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%u mutated inputs ran\n", runs);
}

bool IsCount(const std::string& arg) {
    return !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") return WriteSeeds(argv[2]);
    bool paths = false;
    std::optional<unsigned> runs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (IsCount(arg)) {
            runs = static_cast<unsigned>(std::strtoul(arg.c_str(), nullptr, 10));
            continue;
        }
        paths = true;
        const int failed = std::filesystem::is_directory(arg) ? RunFolder(arg) : RunFile(arg);
        if (failed != 0) return 1;
    }
    if (runs || !paths) RunMutated(runs.value_or(kDefaultRuns));
    return 0;
}
