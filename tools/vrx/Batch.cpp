// Files are handed out one at a time from a shared counter, so a slow file
// does not hold up the others; each worker owns its FilterWorker (its
// handles) for the whole run.
#include "Batch.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "ExitCodes.h"
#include "FileRunner.h"

namespace vrxtool {

std::string PageFileName(const std::string& output, size_t pageIndex) {
    const size_t slash = output.find_last_of('/');
    size_t dot = output.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = output.size();
    return output.substr(0, dot) + "-p" + std::to_string(pageIndex + 1) + output.substr(dot);
}

int RunBatch(const LoadedLibrary& library, const std::vector<FileJob>& jobs, const RunSettings& settings) {
    Reporter reporter(jobs.size(), settings.quiet);
    std::atomic<size_t> next{0};
    std::atomic<int> status{kExitOk};
    auto work = [&]() {
        FileRunner worker(library, settings, reporter);
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const int result = worker.Process(jobs[i]);
            int seen = status.load();
            while (result > seen && !status.compare_exchange_weak(seen, result)) {
            }
        }
    };
    const unsigned threads = std::max(1u, std::min<unsigned>(settings.jobs, static_cast<unsigned>(jobs.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return status.load();
}

}  // namespace vrxtool
