// The exit statuses of vrx, one per kind of failure; when files fail in
// different ways the run exits with the highest.
#pragma once

namespace vrxtool {

enum ExitCode : int {
    kExitOk = 0,
    kExitSetup = 1,       // the library or the parameter file cannot be used
    kExitUsage = 2,       // bad command line
    kExitInput = 3,       // an input file could not be read
    kExitProcessing = 4,  // the filter failed on a page
    kExitOutput = 5,      // a result could not be written
};

constexpr const char* kExitCodeHelp =
    "Exit status:\n"
    "  0  every page was filtered and written\n"
    "  1  set-up failed: the library or the parameter file cannot be used\n"
    "  2  usage error: bad option, value or combination\n"
    "  3  an input file could not be read (missing, not an image, broken or truncated)\n"
    "  4  the filter failed on a page (its result code is reported in words)\n"
    "  5  a result could not be written\n"
    "When files fail in different ways, the highest status is returned; the other files are still processed.\n";

}  // namespace vrxtool
