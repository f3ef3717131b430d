// vrx: the library's filters on image files.
//
//     vrx bin|aas|ade|color [options] INPUT...   (-o OUTPUT or --out-dir DIR)
//     vrx info FILE...
//     vrx sheet -o SHEET.png FILE...
//
// The command line is parsed with CLI11; its options map one to one onto the
// C interface's configuration array and process arguments (FilterOptions.h).
// The library is loaded at run time: the one that lies with vrx, or, when the
// run brings a parameter or settings file, a private copy beside those files
// (PrivateLibraryFolder.h).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>

#include "Batch.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "FilterCommand.h"

using namespace vrxtool;

namespace {

constexpr unsigned kDefaultSheetHeight = 600;

int RunFilter(FilterCommand& c) {
    FinishFilterCommand(c);
    const std::string installed = FindInstalledLibrary();
    if (installed.empty()) throw SetupError("the TqVRX library was not found with vrx (" VRX_LIBRARY_NAME ")");
    const std::vector<FileJob> jobs = PlanJobs(c);
    LoadedFilter loaded = LoadFilter(c, installed, true);
    loaded.settings.jobs = c.jobs;
    loaded.settings.quiet = c.quiet;
    return RunBatch(*loaded.library, jobs, loaded.settings);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vrx " VRX_VERSION ": the TqVRX page filters on image files"};
    app.set_version_flag("--version", "vrx " VRX_VERSION);
    app.require_subcommand(1);
    app.footer(std::string("\nRun 'vrx COMMAND --help' for a command's options.\n"
                           "Pages are read in their file's resolution unless --dpi is given (300 when the file has "
                           "none); outputs carry the resolution used (PBM/PGM/PPM have no resolution field). "
                           "1-bit pages are written as PNG 1-bit, TIFF CCITT Group 4 or PBM.\n\n") +
               kExitCodeHelp);
    FilterCommand command;
    std::vector<std::string> files;
    std::string sheetOutput;
    unsigned sheetHeight = kDefaultSheetHeight;
    uint64_t mostPixels = kDefaultMostPixels;
    const std::map<CLI::App*, Family> families = AddFilterCommands(app, command);
    CLI::App* info = app.add_subcommand("info", "size, depth and resolution of each page of image files");
    info->add_option("FILE", files, "image files")->required();
    AddPageLimitOption(*info, mostPixels);
    CLI::App* sheet = app.add_subcommand("sheet", "lay the first page of each file side by side into one PNG");
    sheet->add_option("FILE", files, "image files, left to right")->required();
    sheet->add_option("-o,--output", sheetOutput, "the sheet (.png)")->required();
    sheet->add_option("--height", sheetHeight, "height of every page on the sheet, in pixels")
        ->capture_default_str()
        ->check(CLI::Range(16u, 10000u));
    AddPageLimitOption(*sheet, mostPixels);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? kExitOk : kExitUsage;
    }
    try {
        if (info->parsed()) return RunInfo(files, mostPixels);
        if (sheet->parsed()) return RunSheet(files, sheetOutput, sheetHeight, mostPixels);
        for (const auto& [sub, family] : families)
            if (sub->parsed()) {
                command.filter.family = family;
                return RunFilter(command);
            }
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vrx: %s\n", e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vrx: %s\n", e.what());
        return kExitSetup;
    }
    return kExitUsage;
}
