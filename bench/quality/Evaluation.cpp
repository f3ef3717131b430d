/*
 * Loads scan and truth pairs, runs a list of methods over them on several threads, and turns the
 * scores into a Markdown report. The pages, methods and results are tied together by index alone:
 * results[p] belongs to pages[p], and entry m inside it to methods[m]. The same page and method
 * vectors, in unchanged order, must therefore go to Evaluate and then to FormatTable. The method
 * at index 0 is the reference that the closing list compares the others with.
 */
#include "Evaluation.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <sstream>
#include <thread>

namespace vrxquality {
namespace {

// Cuts the gray truth image at mid-scale, so 127 becomes ink (1) and 128 background (0).
InkMap InkOfTruth(const GrayPage& truth) {
    constexpr uint8_t kInkBelow = 128;
    InkMap map{truth.width, truth.height, std::vector<uint8_t>(truth.pixels.size())};
    for (size_t i = 0; i < truth.pixels.size(); ++i) map.ink[i] = truth.pixels[i] < kInkBelow ? 1 : 0;
    return map;
}

std::string Cell(const Scores& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f / %.1f / %.2f", s.fMeasure, s.psnr, s.drd);
    return text;
}

}  // namespace

// Pages are appended to the vector one by one, so after a false return it still holds those loaded
// before the failing one.
bool LoadTruthPages(const std::string& folder, std::vector<TruthPage>& pages, std::string& error) {
    DIR* dir = opendir((folder + "/images").c_str());
    if (dir == nullptr) {
        error = "no folder " + folder + "/images";
        return false;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string file = entry->d_name;
        const std::string png = ".png";
        // The strict size test skips a file called just ".png", which would give an empty page
        // name.
        if (file.size() > png.size() && file.compare(file.size() - png.size(), png.size(), png) == 0)
            names.push_back(file.substr(0, file.size() - png.size()));
    }
    closedir(dir);
    // readdir promises no order; sorting keeps the table rows the same from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        TruthPage page;
        page.name = name;
        GrayPage truth;
        if (!ReadGrayPage(folder + "/images/" + name + ".png", page.gray, error) ||
            !ReadGrayPage(folder + "/gt/" + name + ".png", truth, error))
            return false;
        // Scan and truth are compared pixel by pixel position, so a pair of different sizes stops
        // the load.
        if (truth.width != page.gray.width || truth.height != page.gray.height) {
            error = name + ": truth and scan differ in size";
            return false;
        }
        page.truth = InkOfTruth(truth);
        pages.push_back(std::move(page));
    }
    return true;
}

std::vector<PageResult> Evaluate(const std::vector<TruthPage>& pages, const std::vector<Method>& methods,
                                 unsigned threads) {
    // Sized before the threads start, so each worker fills its own element without a lock and the
    // vector never reallocates under them.
    std::vector<PageResult> results(pages.size());
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        // The atomic increment hands each page index to exactly one worker, and a slow page holds
        // up only the thread that took it. Methods can run on several threads at once, so a
        // callable must not change shared state unguarded.
        for (size_t p = next++; p < pages.size(); p = next++) {
            PageResult& r = results[p];
            for (const Method& m : methods) {
                InkMap ink;
                std::string note;
                const bool ok = m.run(pages[p].gray, ink, note);
                r.ok.push_back(ok);
                r.notes.push_back(note);
                // A failed method still gets an entry, which keeps scores, notes and ok aligned by
                // method index.
                r.scores.push_back(ok ? ScoreAgainst(pages[p].truth, ink) : Scores{});
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
    // The workers hold references to this function's locals, so all must finish before it returns.
    for (std::thread& t : pool) t.join();
    return results;
}

std::string FormatTable(const std::vector<TruthPage>& pages, const std::vector<Method>& methods,
                        const std::vector<PageResult>& results, double margin) {
    std::ostringstream out;
    out << "| page |";
    for (const Method& m : methods) out << ' ' << m.name << " |";
    out << "\n|---|";
    for (size_t i = 0; i < methods.size(); ++i) out << "---|";
    out << '\n';
    std::vector<Scores> sums(methods.size());
    std::vector<std::vector<std::string>> below(methods.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        out << "| " << pages[p].name << " |";
        for (size_t m = 0; m < methods.size(); ++m) {
            const Scores& s = results[p].scores[m];
            out << ' ' << (results[p].ok[m] ? Cell(s) : "failed");
            if (!results[p].notes[m].empty()) out << " (" << results[p].notes[m] << ')';
            out << " |";
            sums[m].fMeasure += s.fMeasure;
            sums[m].psnr += s.psnr;
            sums[m].drd += s.drd;
            // With a margin of 2 and a first method at 90.0, a score of 88.0 is not listed but
            // 87.9 is.
            if (s.fMeasure < results[p].scores[0].fMeasure - margin) below[m].push_back(pages[p].name);
        }
        out << '\n';
    }
    out << "| **mean** |";
    // Avoids dividing by zero when there are no pages.
    const double n = pages.empty() ? 1.0 : double(pages.size());
    for (const Scores& s : sums) out << " **" << Cell(Scores{s.fMeasure / n, s.psnr / n, s.drd / n}) << "** |";
    out << "\n\nCells: F-measure (%) / PSNR (dB) / DRD.\n\n";
    for (size_t m = 1; m < methods.size(); ++m) {
        out << "- " << methods[m].name << ": " << below[m].size() << " pages more than " << margin
            << " F-points below " << methods[0].name;
        for (size_t i = 0; i < below[m].size(); ++i) out << (i ? ", " : ": ") << below[m][i];
        out << '\n';
    }
    return out.str();
}

}  // namespace vrxquality
