// A filter command of vrx: its options as parsed, the jobs it plans and
// the library it loads.  The parser is CLI11's, shared by vrx itself and by
// the Python module (which hands vrx's options through), so both read the
// same options the same way.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Batch.h"
#include "FilterOptions.h"
#include "ImageFile.h"
#include "LibraryApi.h"
#include "PrivateLibraryFolder.h"

namespace CLI {
class App;
}

namespace vrxtool {

constexpr uint32_t kDefaultSet = 1;
// The colour filter's two parameter records, as --record names them.
constexpr uint32_t kColorRecordCut = 3;    // cut levels and knee curve
constexpr uint32_t kColorRecordFloor = 4;  // floor curves

// A bad command line: option, value or combination.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything a filter command was given, as parsed.
struct FilterCommand {
    std::vector<std::string> inputs;
    std::string output;
    std::string outDir;
    std::string format;
    std::string set = std::to_string(kDefaultSet);
    uint32_t dpi = 0;
    uint64_t mostPixels = kDefaultMostPixels;
    std::string params;
    std::string ini;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    bool quiet = false;
    FilterOptions filter;
    // Colour filter, before conversion into the settings block.
    std::string colorMode;
    std::string ranges, offsets, strengths, toneFile;
    uint32_t colorRecord = kColorRecordCut;
    std::string binMode;
};

// The library or the parameter file cannot be used.
class SetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Adds --max-pixels, the largest page an input file may declare, to `sub`.
void AddPageLimitOption(CLI::App& sub, uint64_t& mostPixels);

// Adds the four filter subcommands to `app`, parsing into `c`.
std::map<CLI::App*, Family> AddFilterCommands(CLI::App& app, FilterCommand& c);

// Parses a filter command line, "bin|aas|ade|color [options] [INPUT...]"
// (no program name); inputs may be absent when `inputsRequired` is false.
// Throws UsageError with the parser's words.
FilterCommand ParseFilterArguments(const std::vector<std::string>& args, bool inputsRequired);

// Turns the options given as text (colour ranges, modes, the tone file, the
// HD binarization's mode) into the filter options; throws UsageError.
void FinishFilterCommand(FilterCommand& c);

// The parameter set asked for; nothing for the page-adaptive choice.
std::optional<uint32_t> ParseSet(const FilterCommand& c);

// One (input, output) job per input, the outputs named as -o or --out-dir
// say (the folder is made); throws UsageError.
std::vector<FileJob> PlanJobs(const FilterCommand& c);

// The library a command runs on: `installed` itself, or a private copy
// beside the parameter and settings files the command brings.
struct LoadedFilter {
    std::unique_ptr<PrivateLibraryFolder> folder;
    std::unique_ptr<LoadedLibrary> library;
    RunSettings settings;  // everything but jobs and quiet, which the caller sets
};

// Loads the library for a finished command; throws SetupError.
// `removeOnSignal`: whether the private folder is removed on SIGINT,
// SIGTERM and SIGHUP (a host with its own signal handling says no).
LoadedFilter LoadFilter(const FilterCommand& c, const std::string& installed, bool removeOnSignal);

}  // namespace vrxtool
