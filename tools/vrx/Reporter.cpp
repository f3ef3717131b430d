// The progress line is cleared before any message and drawn again after it,
// so messages never mix with it.
#include "Reporter.h"

#include <unistd.h>

#include <cstdio>

namespace vrxtool {

namespace {
// Sends notes and errors to stderr or into a ReportLog, and keeps the counts behind the progress
// line. The public methods take mutex_ and then call Line and DrawProgress, which do not lock and
// so need it held. progressShown_ records whether an unfinished line is on the terminal and must
// be erased or ended.
constexpr int kBarWidth = 24;
}  // namespace

Reporter::Reporter(size_t totalFiles, bool quiet)
    : total_(totalFiles), quiet_(quiet), showProgress_(!quiet && isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()) {}

// The log is kept by pointer and must outlive the reporter.
Reporter::Reporter(ReportLog& log)
    : total_(0), quiet_(false), showProgress_(false), start_(std::chrono::steady_clock::now()), log_(&log) {}

Reporter::~Reporter() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (progressShown_) std::fputc('\n', stderr);
}

void Reporter::Note(const std::string& file, const std::string& text) {
    if (quiet_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (log_ != nullptr) return log_->notes.push_back(text);
    Line("vrx: " + file + ": note: " + text);
}

// Not silenced by quiet_, unlike Note.
void Reporter::Error(const std::string& file, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (log_ != nullptr) return log_->errors.push_back(text);
    Line("vrx: " + file + ": error: " + text);
}

void Reporter::FileDone(size_t pages) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++filesDone_;
    pagesDone_ += pages;
    if (log_ != nullptr) log_->pages += pages;
    if (showProgress_) DrawProgress();
}

void Reporter::Line(const std::string& text) {
    ClearProgress();
    std::fprintf(stderr, "%s\n", text.c_str());
    // Before the first finished file there is no rate to show, so no bar is drawn.
    if (showProgress_ && filesDone_ > 0) DrawProgress();
}

void Reporter::ClearProgress() {
    if (progressShown_) std::fputs("\r\033[K", stderr);
    progressShown_ = false;
}

void Reporter::DrawProgress() {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? pagesDone_ / seconds : 0.0;
    // Average time per finished file times the files left: 10 of 40 done in 20 s gives 2 * 30 = 60
    // s, shown as 1:00.
    const double left = filesDone_ > 0 ? seconds / filesDone_ * (total_ - filesDone_) : 0.0;
    // Multiplies before the integer division: 24 * 10 / 40 = 6 marks. A total of 0 shows a full
    // bar.
    const int filled = total_ > 0 ? static_cast<int>(kBarWidth * filesDone_ / total_) : kBarWidth;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kBarWidth, '.');
    const long leftSeconds = static_cast<long>(left + 0.5);
    std::fprintf(stderr, "\r\033[K[%s] %zu/%zu files  %.1f pages/s  %ld:%02ld left", bar.c_str(), filesDone_, total_,
                 rate, leftSeconds / 60, leftSeconds % 60);
    std::fflush(stderr);
    progressShown_ = true;
}

}  // namespace vrxtool
