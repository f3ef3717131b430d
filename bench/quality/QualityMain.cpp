// vrx_quality: scores the library's binarizations on real scans with ground
// truth beside a global Otsu threshold and Sauvola's threshold, and writes
// pictures of other pages (input beside output) for a person to judge.
// Reads the evaluation data at run time and exits 0 with a note when it is
// absent.  Parameter sets come from the TqVRX.prm beside the library.
#include <sys/stat.h>

#include <cstdio>
#include <dirent.h>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "AutoSet.h"
#include "Baselines.h"
#include "Evaluation.h"
#include "LibraryBinarizer.h"
#include "PageFiles.h"

using namespace vrxquality;

namespace {

constexpr unsigned kDefaultThreads = 6;
constexpr uint32_t kDefaultDpi = 300;
constexpr double kOtsuMargin = 2.0;

// A path that does not exist makes stat fail and counts as no folder; a symbolic link to a folder
// passes, because stat follows links.
bool IsFolder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns bare names without the folder, and an empty list when the folder cannot be opened. The
// extension must match exactly, in lower case.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The last dot decides: "a.b.png" counts as ".png", while the entries "." and ".."
            // yield just "." and drop out.
            const size_t dot = name.rfind('.');
            if (dot == std::string::npos) continue;
            const std::string ext = name.substr(dot);
            if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") files.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting keeps the report in the same order from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// The printed ES counts the other way from the field: an edgeSensitivityDown of 30 reads "ES 70".
// A noise level of 1 or less is left out.
std::string ChoiceNote(const vrxtools::BinChoice& c) {
    return "set " + std::to_string(c.parameterSet) + ", ES " + std::to_string(100 - c.edgeSensitivityDown) +
           (c.noiseLevel > 1 ? ", noise " + std::to_string(c.noiseLevel) : "");
}

// The automatic choice, run as an integrator runs it.
bool RunAuto(const GrayPage& page, uint32_t dpi, InkMap& ink, std::string& note) {
    // The width is passed a second time as the row stride, which is right because GrayPage rows
    // are packed.
    const vrxtools::BinChoice c = vrxtools::ChooseBinSet(page.pixels.data(), page.width, page.height, page.width, dpi);
    const VRXBinOverride o = vrxtools::BinOverrideFor(c);
    // The set and the override come from the same choice and belong together; the non-null
    // override selects the VRXBinDo2Ex route.
    LibraryRun run = RunHDbin(page, c.parameterSet, dpi, &o);
    // The note is filled even when the run fails. Only run.ink is moved from below, so run.result
    // can still be read afterwards.
    note = ChoiceNote(c);
    ink = std::move(run.ink);
    return run.result == VRX_OK;
}

// Ink turns black (0) and background white (255), so the result can stand beside a scanned page.
// Its dpi stays 0, meaning unknown.
GrayPage GrayOfInk(const InkMap& ink) {
    GrayPage g{ink.width, ink.height, std::vector<uint8_t>(ink.ink.size()), 0};
    for (size_t i = 0; i < ink.ink.size(); ++i) g.pixels[i] = ink.ink[i] ? 0 : 255;
    return g;
}

// Pages side by side, a gray gap between them.
GrayPage SideBySide(const std::vector<GrayPage>& parts) {
    constexpr uint32_t kGap = 8;
    constexpr uint8_t kGapLevel = 128;
    GrayPage out;
    for (const GrayPage& p : parts) {
        // The first page adds no gap because the width is still 0. Two pages 100 wide give 100,
        // then 100 + 100 + 8 = 208.
        out.width += p.width + (out.width ? kGap : 0);
        out.height = std::max(out.height, p.height);
    }
    // Filling everything with the gap level first means the copy below need not draw the gaps, and
    // the area under a shorter page stays gray too.
    out.pixels.assign(size_t(out.width) * out.height, kGapLevel);
    uint32_t left = 0;
    for (const GrayPage& p : parts) {
        for (uint32_t y = 0; y < p.height; ++y)
            std::copy_n(&p.pixels[size_t(y) * p.width], p.width, &out.pixels[size_t(y) * out.width + left]);
        // Must advance by the same gap as the width sum above: of two pages 100 wide, the second
        // starts at 108 and ends exactly at 208.
        left += p.width + kGap;
    }
    return out;
}

// For each page of the folders: NAME.png = input | automatic choice,
// NAME.sets.png = set 1 | set 2 | set 3 (the sets asked for), and the two
// baselines alone, NAME.otsu.png and NAME.sauvola.png.
int WritePictures(const std::vector<std::string>& folders, const std::string& outFolder,
                  const std::vector<uint32_t>& sets) {
    // The result is not checked, since the folder already exists on a repeated run. mkdir creates
    // the last path level only, so the parent must exist.
    mkdir(outFolder.c_str(), 0755);
    int failures = 0;
    for (const std::string& folder : folders)
        for (const std::string& file : FilesIn(folder)) {
            GrayPage page;
            std::string error;
            if (!ReadGrayPage(folder + "/" + file, page, error)) {
                std::cerr << error << '\n';
                // A page that cannot be read or binarized is counted and skipped; the remaining
                // pages are still processed.
                ++failures;
                continue;
            }
            // A missing tag (0) or one below 100 falls back to 300, while a page tagged 200 keeps
            // its 200. The --dpi option does not reach the pictures.
            const uint32_t dpi = page.dpi >= 100 ? page.dpi : kDefaultDpi;
            InkMap ink;
            std::string note;
            if (!RunAuto(page, dpi, ink, note)) {
                std::cerr << file << ": binarization failed\n";
                ++failures;
                continue;
            }
            // Measured for the report line only; RunAuto has already made its choice by now.
            const vrxtools::PageStatistics st =
                vrxtools::MeasurePage(page.pixels.data(), page.width, page.height, page.width, dpi);
            std::printf("- %s (%u dpi): %s; paper %.0f, spread %.0f, ink %.0f, contrast %.0f, noise %.0f, dark %.3f\n",
                        file.c_str(), dpi, note.c_str(), st.paperLevel, st.paperSpread, st.inkLevel, st.strokeContrast,
                        st.noise, st.darkShare);
            // rfind cannot miss here, because FilesIn returns only names that contain a dot.
            const std::string base = outFolder + "/" + file.substr(0, file.rfind('.'));
            WriteGrayPng(base + ".png", SideBySide({page, GrayOfInk(ink)}));
            WriteGrayPng(base + ".otsu.png", GrayOfInk(OtsuInk(page)));
            WriteGrayPng(base + ".sauvola.png", GrayOfInk(SauvolaInk(page, 31, 0.2)));
            std::vector<GrayPage> bySet;
            for (uint32_t set : sets) {
                // A null override runs the plain parameter set, so these pictures show the sets
                // without the automatic adjustments.
                LibraryRun run = RunHDbin(page, set, dpi, nullptr);
                // A set that fails is left out of the strip, which then holds fewer pages; it does
                // not add to the failure count.
                if (run.result == VRX_OK) bySet.push_back(GrayOfInk(run.ink));
            }
            if (!bySet.empty()) WriteGrayPng(base + ".sets.png", SideBySide(bySet));
        }
    return failures;
}

// Otsu first: the table compares every other method with it.
std::vector<Method> MethodsFor(const std::vector<uint32_t>& sets, const std::vector<uint32_t>& aasSets, bool withAuto,
                               uint32_t dpi) {
    // Each entry pairs a label with a function that fills the ink map and returns whether it
    // succeeded. Set and dpi are captured by value because the functions are called after this one
    // has returned.
    std::vector<Method> methods;
    methods.push_back({"Otsu", [](const GrayPage& p, InkMap& ink, std::string&) { ink = OtsuInk(p); return true; }});
    methods.push_back({"Sauvola 31, 0.2", [](const GrayPage& p, InkMap& ink, std::string&) {
                           ink = SauvolaInk(p, 31, 0.2);
                           return true;
                       }});
    for (uint32_t set : sets)
        methods.push_back({"HD set " + std::to_string(set), [set, dpi](const GrayPage& p, InkMap& ink, std::string&) {
                               LibraryRun run = RunHDbin(p, set, dpi, nullptr);
                               ink = std::move(run.ink);
                               return run.result == VRX_OK;
                           }});
    for (uint32_t set : aasSets)
        methods.push_back({"AAS set " + std::to_string(set), [set, dpi](const GrayPage& p, InkMap& ink, std::string&) {
                               LibraryRun run = RunAAS(p, set, dpi);
                               ink = std::move(run.ink);
                               return run.result == VRX_OK;
                           }});
    // The only method that fills the note, since its parameters differ from page to page.
    if (withAuto)
        methods.push_back({"HD auto", [dpi](const GrayPage& p, InkMap& ink, std::string& note) {
                               return RunAuto(p, dpi, ink, note);
                           }});
    return methods;
}

}  // namespace

// Runs two independent stages: the scoring, skipped when the truth folder is absent, and the
// pictures, made only when --pictures is given. A failed method or page lets the rest finish and
// turns the exit code to 1 at the end; truth pages that fail to load end the run at once.
int main(int argc, char** argv) {
    CLI::App app{"Scores the library's binarizations on scans with ground truth"};
    std::string data = VRX_QUALITY_DATA_DIR;
    uint32_t dpi = kDefaultDpi;
    std::vector<uint32_t> sets = {1, 2, 3};
    std::vector<uint32_t> aasSets = {1, 2, 3};
    bool noAuto = false;
    unsigned threads = kDefaultThreads;
    std::string pictures;
    std::vector<std::string> extraPages;
    app.add_option("--data", data, "folder holding dibco-dev/ and scans-dev/")->capture_default_str();
    app.add_option("--dpi", dpi, "resolution given to the filters for the scored pages")->capture_default_str();
    // The comma delimiter allows "--sets 1,3". The same list also picks the sets shown in the
    // pictures.
    app.add_option("--sets", sets, "parameter sets of the HD binarization to score")->delimiter(',');
    bool noAas = false;
    app.add_option("--aas-sets", aasSets, "parameter sets of the AAS filter to score")->delimiter(',');
    app.add_flag("--no-aas", noAas, "leave out the AAS filter");
    app.add_flag("--no-auto", noAuto, "leave out the automatic choice");
    app.add_option("--threads", threads, "pages processed at once")->capture_default_str();
    app.add_option("--pictures", pictures, "write input | output pictures of scans-dev and the --pages folders here");
    app.add_option("--pages", extraPages, "further folders of pages (no truth) for the pictures");
    // Returns from main right here on a bad argument or on --help, with the parser's own exit
    // code.
    CLI11_PARSE(app, argc, argv);

    const std::string truthFolder = data + "/dibco-dev";
    bool failed = false;
    if (!IsFolder(truthFolder)) {
        std::printf("skipped: no evaluation data at %s\n", truthFolder.c_str());
    } else {
        std::vector<TruthPage> pages;
        std::string error;
        if (!LoadTruthPages(truthFolder, pages, error)) {
            std::cerr << error << '\n';
            return 1;
        }
        // --no-aas wins over --aas-sets: an empty list makes MethodsFor add no AAS entry.
        const std::vector<Method> methods = MethodsFor(sets, noAas ? std::vector<uint32_t>{} : aasSets, !noAuto, dpi);
        const std::vector<PageResult> results = Evaluate(pages, methods, threads);
        std::printf("%s", FormatTable(pages, methods, results, kOtsuMargin).c_str());
        // One failed method on one page is enough to fail the run, but only after the table has
        // been printed.
        for (const PageResult& r : results)
            for (bool ok : r.ok) failed = failed || !ok;
    }

    if (!pictures.empty()) {
        std::vector<std::string> folders = extraPages;
        // scans-dev goes ahead of the --pages folders; when it is absent, those are handled alone.
        if (IsFolder(data + "/scans-dev")) folders.insert(folders.begin(), data + "/scans-dev");
        std::printf("\nPictures in %s:\n", pictures.c_str());
        // WritePictures must stay on the left of ||: with the operands swapped, an earlier scoring
        // failure would short-circuit the call and no pictures would be written.
        failed = WritePictures(folders, pictures, sets) != 0 || failed;
    }
    return failed ? 1 : 0;
}
