// One evaluation run over a folder of scans with ground truth: every page
// binarized by the baselines and by the library's methods, scored, and the
// table written as Markdown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PageFiles.h"
#include "Scores.h"

namespace vrxquality {

// A page of the evaluation folder: its scan and its truth (ink = black).
struct TruthPage {
    std::string name;
    GrayPage gray;
    InkMap truth;
};

// Reads every images/NAME.png with its gt/NAME.png under `folder`, sorted by
// name.  False with `error` set when the folder cannot be read.
bool LoadTruthPages(const std::string& folder, std::vector<TruthPage>& pages, std::string& error);

// A binarization method: a name for the table, and the call that makes an ink
// map of a page (a note, such as the parameter set chosen, may be returned).
struct Method {
    std::string name;
    std::function<bool(const GrayPage&, InkMap&, std::string& note)> run;
};

struct PageResult {
    std::vector<Scores> scores;     // one per method
    std::vector<std::string> notes; // one per method
    std::vector<bool> ok;
};

// Runs every method on every page with up to `threads` pages at once.
std::vector<PageResult> Evaluate(const std::vector<TruthPage>& pages, const std::vector<Method>& methods,
                                 unsigned threads);

// The Markdown table: per page "F / PSNR / DRD" for each method, then the
// means, then for each method the pages more than `margin` F-points below the
// first method (the Otsu baseline) on that page.
std::string FormatTable(const std::vector<TruthPage>& pages, const std::vector<Method>& methods,
                        const std::vector<PageResult>& results, double margin);

}  // namespace vrxquality
