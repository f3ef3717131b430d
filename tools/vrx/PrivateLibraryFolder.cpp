// The folder's files are few and known, so removing them needs only unlink
// and rmdir, which a signal handler may call.  Their paths are kept in a
// fixed table for the handler.
#include "PrivateLibraryFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vrxtool {

namespace {

constexpr size_t kMaxCleanupPaths = 8;
constexpr size_t kMaxPathBytes = 4096;

// Paths to remove on a signal, files first and the folder last.
struct CleanupTable {
    std::array<std::array<char, kMaxPathBytes>, kMaxCleanupPaths> paths{};
    volatile sig_atomic_t count = 0;
};
CleanupTable g_cleanup;

void RemoveRegistered() {
    for (sig_atomic_t i = g_cleanup.count; i > 0; --i) {
        const char* path = g_cleanup.paths[static_cast<size_t>(i - 1)].data();
        if (unlink(path) != 0) rmdir(path);
    }
    g_cleanup.count = 0;
}

void OnSignal(int signal) {
    RemoveRegistered();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Registers a path in front of those already there (removed before them).
void Register(const std::string& path) {
    if (g_cleanup.count >= static_cast<sig_atomic_t>(kMaxCleanupPaths) || path.size() >= kMaxPathBytes)
        throw std::runtime_error("too many private files");
    const sig_atomic_t n = g_cleanup.count;
    for (sig_atomic_t i = n; i > 0; --i) g_cleanup.paths[static_cast<size_t>(i)] = g_cleanup.paths[static_cast<size_t>(i - 1)];
    std::memcpy(g_cleanup.paths[0].data(), path.c_str(), path.size() + 1);
    g_cleanup.count = n + 1;
}

void InstallSignalHandlers() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, OnSignal);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PrivateLibraryFolder::PrivateLibraryFolder(const std::string& libraryPath) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vrx-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a private folder in " + pattern + ": " + std::strerror(errno));
    folder_ = pattern;
    InstallSignalHandlers();
    Register(folder_);
    library_ = folder_ + "/" + FileNameOf(libraryPath);
    std::error_code error;
    std::filesystem::copy_file(libraryPath, library_, error);
    if (error) {
        rmdir(folder_.c_str());
        g_cleanup.count = 0;
        throw std::runtime_error("cannot copy the library into " + folder_ + ": " + error.message());
    }
    Register(library_);
    files_.push_back(library_);
}

PrivateLibraryFolder::~PrivateLibraryFolder() {
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(folder_.c_str());
    g_cleanup.count = 0;
}

void PrivateLibraryFolder::Write(const std::string& fileName, const std::vector<unsigned char>& contents) {
    const std::string path = folder_ + "/" + fileName;
    Register(path);
    files_.push_back(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace vrxtool
