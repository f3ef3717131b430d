// The folders' files are few and known, so removing them needs only unlink
// and rmdir, which a signal handler may call.  Their paths are kept in a
// fixed table for the handler.
#include "PrivateLibraryFolder.h"

#include <sys/stat.h>
#include <pthread.h>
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

// Makes a fresh folder, copies a library into it, takes further files beside the copy, and deletes
// them all in the destructor. With removeOnSignal_ set, the paths also go into the process-wide
// g_cleanup, which OnSignal walks when a signal ends the run first. A folder must be registered
// before its files, because the walk runs backwards and rmdir needs an empty folder.
constexpr size_t kMaxCleanupPaths = 32;
constexpr size_t kMaxPathBytes = 4096;

// Paths to remove on a signal, in the order they were made: a folder before
// its files, which are removed first by walking the table backwards.
struct CleanupTable {
    std::array<std::array<char, kMaxPathBytes>, kMaxCleanupPaths> paths{};
    volatile sig_atomic_t count = 0;
};
CleanupTable g_cleanup;

void OnSignal(int signal) {
    for (sig_atomic_t i = g_cleanup.count; i > 0; --i) {
        const char* path = g_cleanup.paths[static_cast<size_t>(i - 1)].data();
        // unlink fails on a folder, so only then is rmdir tried; its files, registered later, have
        // had their turn by then.
        if (unlink(path) != 0) rmdir(path);
    }
    // With the default action back, the raised signal ends the process, so its parent sees a death
    // by signal and not a normal exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds the cleanup signals off while the table changes.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kCleanupSignals) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

void Register(const std::string& path) {
    const SignalsHeld held;
    // The size test leaves room for the terminating null: 4095 characters is the longest path that
    // fits.
    if (g_cleanup.count >= static_cast<sig_atomic_t>(kMaxCleanupPaths) || path.size() >= kMaxPathBytes)
        throw std::runtime_error("too many private files");
    std::memcpy(g_cleanup.paths[static_cast<size_t>(g_cleanup.count)].data(), path.c_str(), path.size() + 1);
    g_cleanup.count = g_cleanup.count + 1;
    for (int signal : kCleanupSignals) std::signal(signal, OnSignal);
}

// Drops the entries under `folder` (the folder itself included).
void Unregister(const std::string& folder) {
    const SignalsHeld held;
    sig_atomic_t kept = 0;
    for (sig_atomic_t i = 0; i < g_cleanup.count; ++i) {
        const std::string path = g_cleanup.paths[static_cast<size_t>(i)].data();
        // The added slash keeps /tmp/vrx-ab from matching /tmp/vrx-abc/x.
        if (path == folder || path.rfind(folder + "/", 0) == 0) continue;
        // Closes the gaps in order: dropping A from A, A/f, B, B/f leaves B, B/f and a count of 2.
        g_cleanup.paths[static_cast<size_t>(kept++)] = g_cleanup.paths[static_cast<size_t>(i)];
    }
    g_cleanup.count = kept;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Unset and empty variables are skipped alike; /tmp is always listed, so the result is never
// empty.
std::vector<std::string> PrivateLibraryFolder::Places() {
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    std::vector<std::string> places;
    if (!variable("TMPDIR").empty()) places.push_back(variable("TMPDIR"));
    places.emplace_back("/tmp");
    if (!variable("XDG_RUNTIME_DIR").empty()) places.push_back(variable("XDG_RUNTIME_DIR"));
    if (!variable("HOME").empty()) {
        const std::string cache = variable("HOME") + "/.cache";
        std::error_code ignored;
        std::filesystem::create_directories(cache, ignored);
        places.push_back(cache);
    }
    return places;
}

PrivateLibraryFolder::PrivateLibraryFolder(const std::string& libraryPath, const std::string& place,
                                           bool removeOnSignal)
    : removeOnSignal_(removeOnSignal) {
    std::string pattern = place + "/vrx-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a private folder in " + pattern + ": " + std::strerror(errno));
    folder_ = pattern;
    if (removeOnSignal_) Register(folder_);
    library_ = folder_ + "/" + FileNameOf(libraryPath);
    std::error_code error;
    std::filesystem::copy_file(libraryPath, library_, error);
    if (error) {
        // The destructor does not run when the constructor throws, so the folder and its table
        // entry are dropped here.
        rmdir(folder_.c_str());
        Unregister(folder_);
        throw std::runtime_error("cannot copy the library into " + folder_ + ": " + error.message());
    }
    if (removeOnSignal_) Register(library_);
    files_.push_back(library_);
}

PrivateLibraryFolder::~PrivateLibraryFolder() {
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(folder_.c_str());
    // Comes last, so a signal during the deletion still finds the entries. Without removeOnSignal_
    // nothing matches and the table keeps its contents.
    Unregister(folder_);
}

void PrivateLibraryFolder::Write(const std::string& fileName, const std::vector<unsigned char>& contents) {
    const std::string path = folder_ + "/" + fileName;
    // Listed before the file exists, so a signal or a failed write still leads to its removal;
    // unlinking a file never created merely fails.
    if (removeOnSignal_) Register(path);
    files_.push_back(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    out.close();
    // close flushes the buffer, so testing after it also catches a late failure such as a full
    // disk.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace vrxtool
