// What vrx tells the user while a batch runs: notes and errors per file, one
// line each, and a progress line on stderr when it is a terminal (files done,
// pages per second, time left), redrawn in place.  Safe to call from every
// worker thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace vrxtool {

// What a reporter in log mode keeps instead of printing.
struct ReportLog {
    std::vector<std::string> notes;
    std::vector<std::string> errors;
    size_t pages = 0;
};

class Reporter {
public:
    Reporter(size_t totalFiles, bool quiet);
    // Log mode: notes, errors and pages go into `log`; nothing is printed.
    explicit Reporter(ReportLog& log);
    ~Reporter();

    void Note(const std::string& file, const std::string& text);
    void Error(const std::string& file, const std::string& text);
    void FileDone(size_t pages);

private:
    void Line(const std::string& text);
    void DrawProgress();
    void ClearProgress();

    std::mutex mutex_;
    const size_t total_;
    const bool quiet_;
    const bool showProgress_;
    size_t filesDone_ = 0;
    size_t pagesDone_ = 0;
    bool progressShown_ = false;
    const std::chrono::steady_clock::time_point start_;
    ReportLog* log_ = nullptr;
};

}  // namespace vrxtool
