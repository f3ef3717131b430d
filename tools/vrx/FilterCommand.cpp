// The command line of a filter command and the set-up it asks for.
#include "FilterCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "FilterWorker.h"
#include "ImageFile.h"
#include "ParamSource.h"

#if __has_include("AutoSet.h")
// Set at build time when AutoSet.h can be found. ParseSet tests it: with the header present --set
// auto yields an empty set, without it the value is refused as a usage error.
#define VRX_HAVE_AUTOSET 1
#endif

namespace fs = std::filesystem;

namespace vrxtool {

// The bound variable must already hold its default when this is called, because
// capture_default_str reads it at that moment for the help text. Zero is refused by the check, so
// a limit that came through the parser is at least 1.
void AddPageLimitOption(CLI::App& sub, uint64_t& mostPixels) {
    sub.add_option("--max-pixels", mostPixels,
                   "largest page (width x height) an input file may declare; larger ones are refused before "
                   "they are read")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
}

namespace {

// These three go into ColorSettingsBlock::mode as they are. FinishColorOptions picks them for the
// words all, outside and ranges; a number given to --mode is stored unchanged instead.
constexpr uint32_t kColorModeAll = 1023;
constexpr uint32_t kColorModeOutside = 32767;
constexpr uint32_t kColorModeRanges = 31;  // any mode that is not a preset or the two above
// Upper bound for a hue, itself allowed: ParseRanges accepts both 0 and 360.
constexpr int32_t kFullCircle = 360;
// Highest 8-bit level. It bounds the entries of a tone file, which are then narrowed to uint8_t,
// and the value of --threshold.
constexpr int32_t kWhiteLevel = 255;

// Empty text gives an empty list, which is how an option that was not given leaves its settings
// alone. An empty item in the middle is kept, so "5,,7" gives three items and ParseInt then
// refuses the second; a single trailing comma adds no item.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    return items;
}

// Accepts text that is a number to its last character and fits int32_t. For "12x" stol reads 12
// but `used` is 2 of 3 characters, so control falls through to the throw.
int32_t ParseInt(const std::string& text, const std::string& what) {
    try {
        size_t used = 0;
        const long value = std::stol(text, &used);
        if (used == text.size() && value >= INT32_MIN && value <= INT32_MAX) return static_cast<int32_t>(value);
    } catch (const std::exception&) {
    }
    // Reached both from a failed test and from stol's own exceptions (no digits, or out of range),
    // so callers see UsageError in either case. The throw stands outside the try block; inside it,
    // the catch would swallow it.
    throw UsageError(what + ": '" + text + "' is not a whole number");
}

// Fills from the front and leaves the remaining entries as they were: "10,20" into five zeros
// gives 10, 20, 0, 0, 0. The size test has to come first, since the loop indexes `into` without a
// check of its own.
template <size_t N>
void ParseValues(const std::string& text, std::array<int32_t, N>& into, const std::string& what) {
    const std::vector<std::string> items = SplitList(text);
    if (items.size() > N) throw UsageError(what + ": at most " + std::to_string(N) + " values");
    for (size_t i = 0; i < items.size(); ++i) into[i] = ParseInt(items[i], what);
}

// Fills rangeFrom and rangeTo in the order given, so entry i of --offsets and --strengths belongs
// to the i-th range here. FROM may be larger than TO: "350-10" is stored as 350 and 10, a range
// that wraps through 0, so do not add an order check.
void ParseRanges(const std::string& text, ColorSettingsBlock& settings) {
    const std::vector<std::string> items = SplitList(text);
    if (items.size() > kColorRanges) throw UsageError("--ranges: at most 5 ranges");
    for (size_t i = 0; i < items.size(); ++i) {
        // The search starts at index 1 so that a leading minus is taken as a sign and not as the
        // separator. "-10-20" splits into -10 and 20 and is then refused by the hue check, with a
        // message that names the real problem.
        const size_t dash = items[i].find('-', 1);
        if (dash == std::string::npos) throw UsageError("--ranges: '" + items[i] + "' is not FROM-TO");
        settings.rangeFrom[i] = ParseInt(items[i].substr(0, dash), "--ranges");
        settings.rangeTo[i] = ParseInt(items[i].substr(dash + 1), "--ranges");
        for (int32_t hue : {settings.rangeFrom[i], settings.rangeTo[i]})
            if (hue < 0 || hue > kFullCircle) throw UsageError("--ranges: hues are 0 to 360 degrees");
    }
}

// Reads exactly 256 levels, separated by blanks, commas or line ends in any mix; the position in
// the file, not the line, decides the entry. Too few, too many or out-of-range values throw, so a
// table that is returned has been filled completely.
std::array<uint8_t, kToneEntries> ReadToneTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw UsageError("--tone: cannot open " + path);
    std::array<uint8_t, kToneEntries> tone{};
    size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        // Drops a comment from '#' to the end of the line. Without a '#', find returns npos and
        // substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            const int32_t v = ParseInt(word, "--tone " + path);
            // The count is tested before the store below, so a 257th value throws instead of
            // writing past the array.
            if (v < 0 || v > kWhiteLevel || count >= kToneEntries)
                throw UsageError("--tone " + path + ": needs 256 levels of 0 to 255");
            tone[count++] = static_cast<uint8_t>(v);
        }
    }
    if (count != kToneEntries) throw UsageError("--tone " + path + ": needs 256 levels, has " + std::to_string(count));
    return tone;
}

// Turns the colour options kept as text into the settings block. Ranges, offsets and strengths
// that were not given stay at the block's zeros, and without a tone file the identity table set by
// the ColorOptions constructor remains.
void FinishColorOptions(FilterCommand& c) {
    ColorOptions& color = c.filter.color;
    // The block counts the two records from 0: --record 3 becomes 0 and --record 4 becomes 1.
    color.settings.recordSelect = c.colorRecord == kColorRecordCut ? 0 : 1;
    ParseRanges(c.ranges, color.settings);
    ParseValues(c.offsets, color.settings.rangeOffset, "--offsets");
    ParseValues(c.strengths, color.settings.rangeStrength, "--strengths");
    // An explicit --mode wins. Otherwise the presence of --ranges decides, so "--ranges 350-10"
    // alone selects by ranges and a command with neither selects all hues.
    const std::string mode = c.colorMode.empty() ? (c.ranges.empty() ? "all" : "ranges") : c.colorMode;
    if (mode == "all") {
        color.settings.mode = kColorModeAll;
    } else if (mode == "ranges" || mode == "outside") {
        if (c.ranges.empty()) throw UsageError("--mode " + mode + " needs --ranges");
        color.settings.mode = mode == "ranges" ? kColorModeRanges : kColorModeOutside;
    } else {
        // Anything but the three words must be a positive number. The sign is tested before the
        // cast, because a negative value would turn into a large unsigned mode.
        const int32_t value = ParseInt(mode, "--mode");
        if (value <= 0) throw UsageError("--mode: 0 selects nothing; give all, ranges, outside or a mode number");
        color.settings.mode = static_cast<uint32_t>(value);
    }
    if (!c.toneFile.empty()) color.tone = ReadToneTable(c.toneFile);
}

// The numbers are the values of BinOptions::processMode. The keys must match the words AddBin
// allows for --mode, since FinishFilterCommand looks the word up with at(), which throws on an
// unknown key.
const std::map<std::string, int> kBinModes = {{"page", 0}, {"tree", 1}, {"region", 2}, {"local", 3}};

// The output name for an input in --out-dir, with the format's extension.
std::string OutputNameIn(const FilterCommand& c, const std::string& input) {
    // An explicit --format is taken over the input's own format. With none, an input whose format
    // cannot be written falls back to PNG, so "in/scan.jpg" with --out-dir out becomes
    // "out/scan.png".
    std::string format = c.format;
    const std::string ext = fs::path(input).extension().string();
    if (format.empty()) {
        const std::optional<FileFormat> same = OutputFormatFor(input);
        format = !same ? "png" : *same == FileFormat::Tiff ? "tif" : *same == FileFormat::Pnm ? "pnm" : "png";
    }
    // The general name pnm is narrowed to the extension that fits the result: pbm for 1-bit
    // output, pgm for the colour filter's gray. ADE keeps the depth of its input, so there the
    // input's extension decides: "a.ppm" stays ppm, while a TIFF input with --format pnm keeps the
    // neutral pnm.
    if (format == "pnm") {
        const FilterOptions& f = c.filter;
        const bool bits = f.family == Family::Bin || f.family == Family::Aas ||
                          (f.family == Family::Color && f.color.depth == 1);
        format = bits ? "pbm" : f.family == Family::Color ? "pgm" : ext == ".ppm" ? "ppm" : ext == ".pgm" ? "pgm" : "pnm";
    }
    // Only the stem of the input survives, so "a/x.png" and "b/x.png" get the same name here;
    // PlanJobs detects that and refuses the command.
    return (fs::path(c.outDir) / fs::path(input).stem()).string() + "." + format;
}

// The options every filter command has.
void AddCommonOptions(CLI::App& sub, FilterCommand& c) {
    // The options write straight into `c`, so it must stay alive and in place until parsing is
    // done. INPUT is marked required here, and ParseFilterArguments may relax that afterwards.
    sub.add_option("INPUT", c.inputs, "input files: PNG, TIFF (every page), JPEG, PBM/PGM/PPM")->required();
    sub.add_option("-o,--output", c.output, "output file for one input; the format follows the extension");
    sub.add_option("--out-dir", c.outDir, "output folder for several inputs (made if missing)");
    sub.add_option("--format", c.format, "output format with --out-dir (default: as the input; JPEG gives PNG)")
        ->check(CLI::IsMember({"png", "tif", "pnm", "pbm", "pgm", "ppm"}));
    // Kept as text because of the word auto; ParseSet turns it into a number and checks its range.
    sub.add_option("--set", c.set, "parameter set of TqVRX.prm (cfg[0]), or 'auto' (bin only)")
        ->capture_default_str();
    // The range starts at 1, which leaves 0 in FilterCommand::dpi free to mean that no resolution
    // was given.
    sub.add_option("--dpi", c.dpi, "scan resolution (cfg[1]); default: the file's, else 300")
        ->check(CLI::Range(1u, 65535u));
    sub.add_option("--params", c.params, "parameter file to use: a TqVRX.prm or its text form")
        ->check(CLI::ExistingFile);
    sub.add_option("--ini", c.ini, "settings file TqVRX.ini to use (read by the HD binarization)")
        ->check(CLI::ExistingFile);
    sub.add_option("-j,--jobs", c.jobs, "files filtered at once, one handle each (default: the core count)")
        ->check(CLI::Range(1u, 1024u));
    sub.add_flag("-q,--quiet", c.quiet, "no progress line and no notes; errors are still reported");
    AddPageLimitOption(sub, c.mostPixels);
}

CLI::App* AddBin(CLI::App& app, FilterCommand& c) {
    CLI::App* sub = app.add_subcommand("bin", "HD binarization: 8-bit gray to 1-bit");
    AddCommonOptions(*sub, c);
    BinOptions& bin = c.filter.bin;
    // A non-zero value here or in the next option, a noise level above 1, or --no-levelling makes
    // BinOptions::UsesOverride true. FilterWorker then sends an override record and creates a new
    // handle for each page, which costs more than the cached handle.
    sub->add_option("--edge-sensitivity-down", bin.edgeSensitivityDown, "subtracted from the edge sensitivity (percent)");
    sub->add_option("--background-down", bin.backgroundDown, "subtracted from the background threshold adjustment");
    sub->add_option("--noise-level", bin.noiseLevel, "extra speck removal, 1 (none) and up");
    sub->add_flag("--no-levelling", bin.noLevelling, "do not level the background");
    // Unlike the options above, the mode does not travel in the override record. It becomes
    // processMode, which makes LoadFilter write a settings file beside a private copy of the
    // library.
    sub->add_option("--mode", c.binMode, "threshold mode: page, tree, region, or local (mean and variance)")
        ->check(CLI::IsMember({"page", "tree", "region", "local"}));
    return sub;
}

CLI::App* AddAas(CLI::App& app, FilterCommand& c) {
    CLI::App* sub = app.add_subcommand("aas", "AAS: 8-bit gray to 1-bit, text thresholded, pictures diffused");
    AddCommonOptions(*sub, c);
    sub->add_option("--brightness", c.filter.aas.brightness, "brightness of the tone curve");
    sub->add_option("--contrast", c.filter.aas.contrast, "contrast of the tone curve, -100 to 100")
        ->check(CLI::Range(-100, 100));
    return sub;
}

CLI::App* AddAde(CLI::App& app, FilterCommand& c) {
    CLI::App* sub = app.add_subcommand("ade", "ADE: tone and detail enhancement, 8-bit or 24-bit to the same depth");
    AddCommonOptions(*sub, c);
    AdeOptions& ade = c.filter.ade;
    sub->add_option("--brightness", ade.brightness, "brightness");
    sub->add_option("--contrast", ade.contrast, "contrast, -100 to 100")->check(CLI::Range(-100, 100));
    sub->add_flag("--gamma", ade.gamma, "apply the extra lightening gamma");
    // A callback is used because the flag clears a field that is true by default; binding the flag
    // directly would set it.
    sub->add_flag("--no-classify", [&ade](int64_t) { ade.classify = false; },
                  "skip the detail classification and local treatment (cfg[2] = 0)");
    sub->add_flag("--bgr", ade.bgr, "the colour pages' bytes are blue, green, red (cfg[4] = 1)");
    return sub;
}

CLI::App* AddColor(CLI::App& app, FilterCommand& c) {
    CLI::App* sub = app.add_subcommand("color", "colour filter: 24-bit colour to 8-bit gray or 1-bit");
    AddCommonOptions(*sub, c);
    ColorOptions& color = c.filter.color;
    sub->add_option("--mode", c.colorMode,
                    "what is selected: all (every hue), ranges (the --ranges), outside (hues outside them), "
                    "or a mode number (1, 2, 4, ..., 64: one preset colour); default: ranges if given, else all");
    sub->add_option("--record", c.colorRecord, "parameter record: 3 (cut levels and knee curve) or 4 (floor curve)")
        ->capture_default_str()
        ->check(CLI::IsMember({kColorRecordCut, kColorRecordFloor}));
    sub->add_option("--ranges", c.ranges, "up to five hue ranges in degrees, FROM-TO,... (FROM > TO wraps through 0)");
    sub->add_option("--offsets", c.offsets, "per range: offset of its cut level or knee, in percent (A,B,...)");
    sub->add_option("--strengths", c.strengths, "per range: strength of its own conversion (A,B,...)");
    sub->add_option("--tone", c.toneFile, "output tone table: a file of 256 levels (default: identity)");
    sub->add_option("--depth", color.depth, "output depth: 8 (gray) or 1")
        ->capture_default_str()->check(CLI::IsMember({1, 8}));
    sub->add_option("--threshold", color.threshold, "level from which a pixel is white in 1-bit output")
        ->capture_default_str()
        ->check(CLI::Range(0, kWhiteLevel));
    sub->add_option("--weights", color.weightSelect, "ordinary gray weights: 0 or 1 (cfg[3])")
        ->capture_default_str()
        ->check(CLI::IsMember({0u, 1u}));
    sub->add_flag("--bgr", color.bgr, "the pages' bytes are blue, green, red (cfg[4] = 1)");
    return sub;
}

}  // namespace

// A braced list is evaluated from left to right, so the subcommands are added in the order bin,
// aas, ade, color. The map itself is sorted by pointer, so its iteration order carries no meaning.
std::map<CLI::App*, Family> AddFilterCommands(CLI::App& app, FilterCommand& c) {
    return {{AddBin(app, c), Family::Bin}, {AddAas(app, c), Family::Aas}, {AddAde(app, c), Family::Ade},
            {AddColor(app, c), Family::Color}};
}

// The CLI::App lives only inside this call, and its options refer to the local `command`; parsing
// therefore has to be complete before the command is returned.
FilterCommand ParseFilterArguments(const std::vector<std::string>& args, bool inputsRequired) {
    CLI::App app{"filter command"};
    app.require_subcommand(1);
    FilterCommand command;
    const std::map<CLI::App*, Family> families = AddFilterCommands(app, command);
    for (const auto& entry : families) entry.first->get_option("INPUT")->required(inputsRequired);
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes the last argument first
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    // Exactly one subcommand has been parsed, as require_subcommand(1) asks. The family must be
    // set before FinishFilterCommand, which chooses the options to convert by it.
    for (const auto& [sub, family] : families)
        if (sub->parsed()) command.filter.family = family;
    FinishFilterCommand(command);
    return command;
}

// Has to run before LoadFilter, which looks at processMode to decide on a private copy and copies
// `c.filter` into the run settings. Without --mode, processMode keeps its -1 and no mode is
// written.
void FinishFilterCommand(FilterCommand& c) {
    if (c.filter.family == Family::Color) FinishColorOptions(c);
    if (c.filter.family == Family::Bin && !c.binMode.empty()) c.filter.bin.processMode = kBinModes.at(c.binMode);
}

std::optional<uint32_t> ParseSet(const FilterCommand& c) {
    if (c.set == "auto") {
#ifdef VRX_HAVE_AUTOSET
        if (c.filter.family != Family::Bin) throw UsageError("--set auto: the page-adaptive choice is made for bin only");
        return std::nullopt;
#else
        throw UsageError("--set auto: not available in this build");
#endif
    }
    const int32_t set = ParseInt(c.set, "--set");
    if (set < 0 || set > UINT16_MAX) throw UsageError("--set: parameter sets are 0 to 65535");
    return static_cast<uint32_t>(set);
}

// All checks come before the folder is made, so a refused command line leaves no new output folder
// behind.
std::vector<FileJob> PlanJobs(const FilterCommand& c) {
    if (!c.output.empty() && !c.outDir.empty()) throw UsageError("give either -o or --out-dir, not both");
    if (c.output.empty() && c.outDir.empty()) throw UsageError("give -o OUTPUT (one input) or --out-dir DIR");
    if (!c.output.empty() && c.inputs.size() != 1) throw UsageError("-o takes one input; use --out-dir for several");
    if (!c.output.empty() && !OutputFormatFor(c.output))
        throw UsageError("-o " + c.output + ": unknown output format (use .png, .tif, .pbm, .pgm, .ppm or .pnm)");
    std::vector<FileJob> jobs;
    std::set<std::string> outputs;
    for (const std::string& input : c.inputs) {
        FileJob job{input, c.output.empty() ? OutputNameIn(c, input) : c.output};
        std::error_code ignored;
        // Compares the files themselves and not their names, so a link or another spelling of the
        // input's path is caught too. An output that does not exist yet cannot be the input, and
        // an error from equivalent counts as not the same file.
        if (fs::exists(job.output) && fs::equivalent(job.input, job.output, ignored))
            throw UsageError(input + ": the output would overwrite the input");
        // Outputs are compared as absolute, normalized paths, so "out/./x.png" and "out/x.png"
        // count as one. Without this the later job would overwrite the result of the earlier one.
        if (!outputs.insert(fs::absolute(job.output).lexically_normal().string()).second)
            throw UsageError(job.output + ": two inputs would write the same output (rename one)");
        jobs.push_back(job);
    }
    if (!c.outDir.empty()) {
        std::error_code error;
        fs::create_directories(c.outDir, error);
        if (error) throw UsageError("--out-dir " + c.outDir + ": " + error.message());
    }
    return jobs;
}

// Runs on the installed library unless the command brings its own parameters, settings or
// threshold mode, which need a private copy. Besides SetupError, a UsageError from ParseSet can
// leave this function.
LoadedFilter LoadFilter(const FilterCommand& c, const std::string& installed, bool removeOnSignal) {
    // The folder is declared before the library, here and in LoadedFilter, so the library is
    // destroyed first and its folder after it. Keep that order in both places.
    std::unique_ptr<PrivateLibraryFolder> folder;
    std::unique_ptr<LoadedLibrary> loaded;
    const bool ownSettings = !c.ini.empty() || c.filter.bin.processMode >= 0;
    if (!c.params.empty() || ownSettings) {
        std::vector<unsigned char> prm, ini;
        try {
            const std::string installedPrm = fs::path(installed).parent_path() / "TqVRX.prm";
            // A private copy needs a parameter file beside it even when only the settings differ,
            // so the installed one is carried over if --params is absent. If neither exists, `prm`
            // stays empty, nothing is written, and the check for TqVRX.prm further down reports
            // it.
            if (!c.params.empty()) prm = LoadParameterFile(c.params);
            else if (fs::exists(installedPrm)) prm = LoadParameterFile(installedPrm);
            if (ownSettings) ini = SettingsFileContents(c.ini, c.filter.bin.processMode);
        } catch (const std::runtime_error& e) {
            throw SetupError(e.what());
        }
        std::string refusals;
        // Tries the places in turn and stops at the first where the copy can be made, filled and
        // loaded. The files are written before the library is loaded. A failure removes that
        // folder object and adds its reason to `refusals`, so the final error lists why each place
        // was turned down.
        for (const std::string& place : PrivateLibraryFolder::Places()) {
            try {
                folder = std::make_unique<PrivateLibraryFolder>(installed, place, removeOnSignal);
                if (!prm.empty()) folder->Write("TqVRX.prm", prm);
                if (ownSettings) folder->Write("TqVRX.ini", ini);
                loaded = std::make_unique<LoadedLibrary>(folder->libraryPath());
                break;
            } catch (const std::runtime_error& e) {
                folder.reset();
                refusals += std::string("\n  ") + e.what();
            }
        }
        if (!loaded) throw SetupError("cannot load a private copy of the library:" + refusals);
    } else {
        loaded = std::make_unique<LoadedLibrary>(installed);
    }
    const LoadedLibrary& library = *loaded;
    RunSettings settings;
    settings.set = ParseSet(c);
    if (c.dpi != 0) settings.dpi = c.dpi;
    settings.mostPixels = c.mostPixels;
    settings.libraryFolder = library.Folder();
    settings.paramsShownAs = c.params;
    // Checked before any handle is created, so a library without this family's calls gives one
    // clear set-up error instead of calls through null pointers.
    if (!FilterWorker::Available(library.api(), c.filter.family))
        throw SetupError(std::string("this build of the library has no ") + FamilyName(c.filter.family) + " (" +
                         CreateCallName(c.filter.family) + " is not exported)");
    // The test looks where the loaded library lives, but the message names the installed folder
    // when a private copy is in use, since the private path would tell the user nothing.
    if (!fs::exists(settings.libraryFolder + "/TqVRX.prm"))
        throw SetupError("TqVRX.prm not found beside the library, in " +
                         (folder ? fs::path(installed).parent_path().string() : settings.libraryFolder) +
                         " (give --params FILE)");
    settings.filter = c.filter;
    return LoadedFilter{std::move(folder), std::move(loaded), settings};
}

}  // namespace vrxtool
