/*
 * Locates the application's data folder and reads, writes and deletes whole files through POSIX
 * calls. A write goes to a temporary file in the target's folder, is synced, and is then renamed
 * over the target, so readers find either the old contents or the new. A process that dies midway
 * leaves its temporary behind, and RemoveStaleTemporaries recognises it by the name
 * CreateTempBeside built, so those two must change together. Failures are reported through return
 * values, mostly with a log line. The data path is resolved on first use and cached under a mutex.
 */
#include "engine/platform/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kAppFolder = "ballsort";

struct PathState {
    std::mutex mutex;
    std::string path;
    bool resolved = false;
};

PathState& Paths() {
    static PathState s;
    return s;
}

std::string ErrnoText(int pError) { return std::strerror(pError); }

// Turns "/data//" into "/data" but stops at one character, so the root "/" survives.
std::string StripTrailingSlashes(std::string pPath) {
    while (pPath.size() > 1 && pPath.back() == '/') pPath.pop_back();
    return pPath;
}

// HOME takes precedence over the user database. getpwuid_r stores its strings in buffer, so the
// folder is copied into the returned string before buffer goes away. An empty result means no home
// was found.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return found->pw_dir;
    }
    return "";
}

std::string ResolveDataPath() {
    // Relative XDG paths are invalid by the base directory rules and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return StripTrailingSlashes(xdg) + "/" + kAppFolder;
    std::string home = HomeFolder();
    if (!home.empty()) return StripTrailingSlashes(home) + "/.local/share/" + kAppFolder;
    Log::Warning("Files: no home folder found; using ./ballsort as the data folder");
    return std::string("./") + kAppFolder;
}

// write may accept fewer bytes than asked, so the loop advances by what was taken and retries
// after a signal. On failure errno is left for the caller to report.
bool WriteFully(int pFd, const std::string& pContents) {
    const char* data = pContents.data();
    size_t left = pContents.size();
    while (left > 0) {
        ssize_t n = ::write(pFd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Opens a new file next to pPath whose name no other writer can be using.
int CreateTempBeside(const std::filesystem::path& pPath, std::string& pTempPath) {
    static std::atomic<unsigned long> counter{0};
    std::filesystem::path folder = pPath.parent_path();
    // For "save.json" in process 4242 the first name is ".save.json.tmp-4242-0". The file sits
    // beside its target because rename cannot cross file systems.
    std::string base = "." + pPath.filename().string() + ".tmp-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = folder / (base + std::to_string(counter++));
        // O_EXCL makes the open fail if the name already exists, so an existing file is never
        // overwritten; that failure just moves on to the next counter value.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            pTempPath = candidate.string();
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// The rename is recorded in the folder, not in the file, so the folder needs its own sync for the
// new name to survive a power loss.
bool SyncFolder(const std::filesystem::path& pFolder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    std::string folder = pFolder.empty() ? "." : pFolder.string();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc = ::fsync(fd);
    // Saved before close, which may overwrite errno.
    int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; the rename is as durable as it gets there.
    if (rc != 0 && error != EINVAL) {
        errno = error;
        return false;
    }
    return true;
}

}  // namespace

const std::string& Files::PersistentDataPath() {
    auto& s = Paths();
    std::lock_guard lock(s.mutex);
    if (!s.resolved) {
        s.path = ResolveDataPath();
        s.resolved = true;
    }
    return s.path;
}

void Files::SetPersistentDataPath(const std::string& pPath) {
    auto& s = Paths();
    std::lock_guard lock(s.mutex);
    // An empty path drops the override: the next PersistentDataPath call resolves from the
    // environment again.
    if (pPath.empty()) {
        s.resolved = false;
        return;
    }
    s.path = StripTrailingSlashes(pPath);
    s.resolved = true;
}

bool Files::EnsureFolder(const std::string& pPath) {
    if (pPath.empty()) {
        Log::Error("Files: cannot create a folder with an empty path");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(pPath, ec);
    // Success is judged by the folder being there, because create_directories also returns false
    // when it already existed.
    if (std::filesystem::is_directory(pPath)) return true;
    Log::Error("Files: cannot create folder '" + pPath + "': " +
               (ec ? ec.message() : std::string("a file is in the way")));
    return false;
}

bool Files::Exists(const std::string& pPath) {
    std::error_code ec;
    return !pPath.empty() && std::filesystem::exists(pPath, ec);
}

std::optional<std::string> Files::ReadAll(const std::string& pPath) {
    int fd = ::open(pPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an ordinary outcome and is not logged. Callers can tell it from an
        // empty file, which returns an empty string and not nullopt.
        if (errno != ENOENT && errno != ENOTDIR) {
            Log::Error("Files: cannot open '" + pPath + "': " + ErrnoText(errno));
        }
        return std::nullopt;
    }
    std::string contents;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Error("Files: cannot read '" + pPath + "': " + ErrnoText(errno));
            ::close(fd);
            return std::nullopt;
        }
        contents.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return contents;
}

bool Files::WriteAtomic(const std::string& pPath, const std::string& pContents) {
    if (pPath.empty()) {
        Log::Error("Files: cannot write a file with an empty path");
        return false;
    }
    std::filesystem::path target(pPath);
    // A path such as "saves/" ends in a folder and has no file name to write to.
    if (!target.has_filename()) {
        Log::Error("Files: cannot write '" + pPath + "': not a file name");
        return false;
    }
    std::string temp;
    int fd = CreateTempBeside(target, temp);
    if (fd < 0) {
        Log::Error("Files: cannot write '" + pPath + "': " + ErrnoText(errno));
        return false;
    }
    // Names the first step that failed. Once it is set, the remaining steps are skipped, apart
    // from closing the descriptor and removing the temporary.
    const char* step = nullptr;
    if (!WriteFully(fd, pContents)) {
        step = "write";
    } else if (::fsync(fd) != 0) {
        step = "sync";
    }
    // Taken before close and unlink can change errno; it is only meaningful when step is set.
    int error = errno;
    if (::close(fd) != 0 && !step) {
        step = "close";
        error = errno;
    }
    // Reached only after the data has been synced; renaming earlier could leave the target name on
    // incomplete contents after a power loss.
    if (!step && ::rename(temp.c_str(), pPath.c_str()) != 0) {
        step = "rename";
        error = errno;
    }
    if (step) {
        ::unlink(temp.c_str());
        Log::Error("Files: cannot write '" + pPath + "' (" + step + "): " + ErrnoText(error));
        return false;
    }
    // The new contents are already in place here, so false from this branch means their durability
    // is unconfirmed, not that the old file remains.
    if (!SyncFolder(target.parent_path())) {
        Log::Error("Files: wrote '" + pPath + "' but cannot sync its folder: " + ErrnoText(errno));
        return false;
    }
    return true;
}

bool Files::Delete(const std::string& pPath) {
    // A file that is already gone counts as deleted.
    if (::unlink(pPath.c_str()) == 0 || errno == ENOENT) return true;
    Log::Error("Files: cannot delete '" + pPath + "': " + ErrnoText(errno));
    return false;
}

// Returns how many files were removed; a folder that cannot be opened gives 0 without a log line.
int Files::RemoveStaleTemporaries(const std::string& pFolder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(pFolder, ec), end;
    int removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        // ".<name>.tmp-<pid>-<n>", the form CreateTempBeside gives.
        const std::string name = it->path().filename().string();
        // Searches from the end because the target's own name may contain ".tmp-". In
        // ".save.json.tmp-4242-7" tag is 10, rest is "4242-7" and dash is 4.
        const std::size_t tag = name.rfind(".tmp-");
        if (name.size() < 2 || name[0] != '.' || tag == std::string::npos || tag < 2) continue;
        const std::string_view rest = std::string_view(name).substr(tag + 5);
        const std::size_t dash = rest.find('-');
        if (dash == std::string_view::npos || dash == 0 || dash + 1 >= rest.size()) continue;
        const auto digits = [](std::string_view pText) {
            return !pText.empty() && std::all_of(pText.begin(), pText.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        // Nine digits at most keep the number within a 32-bit pid_t and stol from throwing.
        if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) continue;
        // Signal 0 delivers nothing and only checks that the process exists. Just ESRCH proves it
        // is gone; a permission error means it is running under another user, so its file stays.
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
        // A writer still running (another instance on the same folder) keeps its file.
        if (pid == getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code typeError;
        // A folder that happens to have a matching name is left alone.
        if (!it->is_regular_file(typeError)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed > 0)
        Log::Info("removed " + std::to_string(removed) + " temporary file(s) left in " + pFolder + " by an interrupted write");
    return removed;
}

}  // namespace engine
