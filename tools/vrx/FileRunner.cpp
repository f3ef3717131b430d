// A file's pages keep their own resolution unless the run sets one; a page
// without one is filtered at 300 dpi with a note.  A failure is reported in
// words and gives the exit status of its kind.
#include "FileRunner.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "ExitCodes.h"
#include "FilterWorker.h"
#include "ImageFile.h"
#include "ParamDiagnosis.h"
#include "Reporter.h"
#include "TqVRXText.h"

#if __has_include("AutoSet.h")
#include "AutoSet.h"
// Set only when the header was found at compile time. Without it FilterPage has no automatic
// choice, and a run that names no set uses set 0.
#define VRX_HAVE_AUTOSET 1
#endif

namespace vrxtool {

namespace {

// The geometry of a page whose pixels have been handed on.
struct PageShape {
    uint32_t width;
    uint32_t height;
    uint16_t bitCount;
};

// Carries an exit status along with the message. Errors from reading, filtering and writing are
// turned into this type, so Process can report them in one place.
class Failure : public std::runtime_error {
public:
    Failure(int exitCode, const std::string& what) : std::runtime_error(what), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

// `page`: the page as read, before any conversion.
std::string DescribeFailure(const FilterFailure& failure, const RunSettings& settings, uint32_t set,
                            const PageShape& page) {
    const char* family = FamilyName(settings.filter.family);
    const std::string prm = settings.libraryFolder + "/TqVRX.prm";
    const std::string code = " (result " + std::to_string(failure.code()) + ")";
    // A parameter error at creation is put down to the parameter file. `prm` is the path in the
    // library's folder, while the name shown is the --params file if the run brought one. `set` is
    // the set actually used, which may have been chosen for the page.
    if (failure.atCreate() && failure.code() == VRX_ERR_PARAM)
        return DiagnoseParameterFailure(prm, settings.paramsShownAs.empty() ? prm : settings.paramsShownAs, set,
                                        settings.filter) +
               code;
    // Once the filter has been created, the same code is put down to the page or a setting, so the
    // message gives the page's size and depth as they were in the file.
    if (!failure.atCreate() && failure.code() == VRX_ERR_PARAM)
        return std::string("the ") + family + " does not accept this page: " + std::to_string(page.width) +
               " x " + std::to_string(page.height) + ", " + std::to_string(page.bitCount) + "-bit, or a setting" +
               " is invalid for it" + code;
    // For a failure at creation the exception's own text opens the sentence; otherwise it is
    // simply "the filter".
    return std::string(failure.atCreate() ? failure.what() : "the filter") + " failed: " +
           VRXResultText(failure.code()) + code;
}

uint32_t ResolutionFor(const Page& page, const RunSettings& settings, const std::string& file, size_t index,
                       Reporter& reporter) {
    // The run's setting comes first, then the page's own value, then the fallback.
    if (settings.dpi) return *settings.dpi;
    // A value below 1 counts as missing, since it could round to 0; 203.2 becomes 203.
    if (page.dpi && *page.dpi >= 1) return static_cast<uint32_t>(std::lround(*page.dpi));
    reporter.Note(file, "page " + std::to_string(index + 1) + " has no resolution; using " +
                            std::to_string(kFallbackDpi) + " dpi (give --dpi to set it)");
    return kFallbackDpi;
}

}  // namespace

int FileRunner::Process(const FileJob& job) {
    try {
        Document doc;
        try {
            doc = ReadImageFile(job.input, settings_.mostPixels);
        } catch (const ImageError& e) {
            throw Failure(kExitInput, e.what());
        }
        for (const std::string& note : doc.notes) reporter_.Note(job.input, note);
        // Must be set before the loop, because FilterPage reads it to decide whether its messages
        // name the page.
        pageCount_ = doc.pages.size();
        // All pages are filtered before the first is written, so a page that fails leaves no
        // partial output for this file.
        std::vector<Page> results;
        for (size_t i = 0; i < doc.pages.size(); ++i)
            results.push_back(FilterPage(std::move(doc.pages[i]), job.input, i));
        Write(job, results);
        reporter_.FileDone(results.size());
        return kExitOk;
    } catch (const Failure& e) {
        reporter_.Error(job.input, e.what());
        // A failed file is still counted as done, with no pages, so the reporter hears of each
        // file once whichever way it ends.
        reporter_.FileDone(0);
        return e.exitCode();
    }
}

Page FileRunner::FilterPage(Page input, const std::string& file, size_t index) {
    const uint32_t dpi = ResolutionFor(input, settings_, file, index, reporter_);
    // Taken before `input` is moved from on the next line; afterwards its contents can no longer
    // be relied on.
    const PageShape shape{input.width, input.height, input.bitCount};
    PreparedPage prepared = PrepareForFamily(std::move(input), settings_.filter.family);
    if (!prepared.note.empty()) reporter_.Note(file, "page " + std::to_string(index + 1) + ": " + prepared.note);
    // A single-page file needs no page number in its error messages.
    const std::string where = pageCount_ > 1 ? "page " + std::to_string(index + 1) + ": " : "";
    uint32_t set = settings_.set.value_or(0);
    FilterWorker* worker = &filter_;
#ifdef VRX_HAVE_AUTOSET
    if (!settings_.set) {
        // The choice is made on the prepared page, the same pixels the filter is about to receive.
        const vrxtools::BinChoice choice = vrxtools::ChooseBinSet(
            prepared.page.pixels.data(), prepared.page.width, prepared.page.height, prepared.page.rowBytes, dpi);
        set = choice.parameterSet;
        // Copied afresh from the settings for each page, so the adjustment below does not build
        // up: a setting of 5 and a choice of 3 give 8 on every page, not 8 and then 11.
        autoOptions_ = settings_.filter;
        autoOptions_.bin.edgeSensitivityDown += choice.edgeSensitivityDown;
        // A noise level given on the command line stands; otherwise the choice's.
        if (autoOptions_.bin.noiseLevel <= 1) autoOptions_.bin.noiseLevel = choice.noiseLevel;
        worker = &autoFilter_;
        reporter_.Note(file, "page " + std::to_string(index + 1) + ": chose parameter set " + std::to_string(set) +
                                 ", edge sensitivity down " + std::to_string(choice.edgeSensitivityDown) +
                                 ", noise level " + std::to_string(autoOptions_.bin.noiseLevel));
    }
#endif
    try {
        Page result = worker->Run(std::move(prepared.page), set, dpi);
        // The result records the resolution it was filtered at, including the fallback when the
        // input had none.
        result.dpi = dpi;
        return result;
    } catch (const FilterFailure& e) {
        throw Failure(kExitProcessing, where + DescribeFailure(e, settings_, set, shape));
    }
}

void FileRunner::Write(const FileJob& job, const std::vector<Page>& pages) {
    try {
        const std::optional<FileFormat> format = OutputFormatFor(job.output);
        // Pages are split over several files only when the format is known to hold just one: two
        // pages for out.png become out-p1.png and out-p2.png. With an unrecognised format, the
        // full list goes to WriteImageFile under the name given.
        if (pages.size() > 1 && format && !HoldsManyPages(*format)) {
            for (size_t i = 0; i < pages.size(); ++i)
                WriteImageFile(PageFileName(job.output, i), {pages[i]});
            return;
        }
        WriteImageFile(job.output, pages);
    } catch (const ImageError& e) {
        // Process reports errors under the input's name, so the output's name has to be part of
        // the message.
        throw Failure(kExitOutput, job.output + ": " + e.what());
    }
}

}  // namespace vrxtool
