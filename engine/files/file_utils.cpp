/*
 * Looks up resource files, reads them, and saves files so that a reader sees either the old
 * contents or the new. Lookups go through findFile() with the resource root and search paths;
 * getFileData() and getStringFromFile() add readRegularFile() to that. Saving is separate:
 * writablePath() picks and creates the folder, writeFileAtomically() writes through a temporary
 * beside the target, and removeStaleTemporaries() clears temporaries that an interrupted save
 * left. Most failures are logged and returned as an empty or false result.
 */
#include "engine/files/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/base/log.h"

namespace eng {
namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// stat follows links, so a link to a plain file counts; a path that cannot be examined counts as
// absent.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withSlash(std::string dir) {
    // Empty stays empty: adding a slash would turn "no folder" into the root folder.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// mkdir -p; true if the directory exists afterwards.
bool makeDirectories(const std::string& dir) {
    std::string partial;
    for (size_t i = 0; i < dir.size(); ++i) {
        partial += dir[i];
        // For "/a/b" this makes "/a/" and then "/a/b"; the leading "/" alone is skipped.
        if ((dir[i] == '/' || i + 1 == dir.size()) && partial != "/") {
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST also comes back when something other than a folder has the name, so the end result is
    // checked.
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The account's home folder from the password database, or empty.
std::string accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no figure to offer; the buffer then starts at 16384 bytes and
    // doubles on ERANGE until it reaches 1 MiB.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (!found || !found->pw_dir || !isAbsolute(found->pw_dir)) return {};
    // pw_dir points into buffer, so it is copied into the returned string before buffer goes.
    return found->pw_dir;
}

// Empty when there is no private place to save in.
std::string defaultWritableDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over, as it would depend on the current folder.
    if (xdg && isAbsolute(xdg)) return withSlash(xdg) + "zimble/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(home) + ".local/share/zimble/";
    std::string account = accountHome();
    // An account whose home is "/" has no folder of its own, so it counts as having none.
    if (!account.empty() && account != "/") return withSlash(account) + ".local/share/zimble/";
    return {};
}

// True for the names writeFileAtomically gives its temporaries: "." + base + "." + six
// characters from mkstemp's alphabet.
bool isTemporaryOf(const std::string& entry, const std::string& base) {
    const std::string prefix = "." + base + ".";
    // The length must match exactly: for "save.dat", ".save.dat.a1B2c3" passes and ".save.dat.bak"
    // does not.
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

// Writes all of `data` to `fd`, retrying on short writes.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // Interrupted before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The first existing file for `name` (see fullPathForFilename), or empty.
std::string findFile(const std::string& root, const std::vector<std::string>& searchPaths,
                     const std::string& name) {
    if (name.empty()) return {};
    // An absolute name skips the root and the search paths.
    if (isAbsolute(name)) return isRegularFile(name) ? name : std::string();
    const std::string base = root.empty() ? std::string() : withSlash(root);
    if (searchPaths.empty()) return isRegularFile(base + name) ? base + name : std::string();
    // Earlier folders win. With root "/game", the folder "hd" gives "/game/hd/" + name, while an
    // absolute folder is used without the root.
    for (const std::string& folder : searchPaths) {
        std::string path =
            (isAbsolute(folder) ? withSlash(folder) : base + withSlash(folder)) + name;
        if (isRegularFile(path)) return path;
    }
    return {};
}

}  // namespace

FileUtils& FileUtils::shared() {
    static FileUtils instance;
    return instance;
}

// No lock here, unlike setWritablePath(): the root and the search paths must not change while
// another thread looks up a file.
void FileUtils::setResourceRoot(const std::string& root) { root_ = root; }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string path = findFile(root_, searchPaths_, name);
    if (path.empty()) logWarning("FileUtils: file not found: '%s'", name.c_str());
    return path;
}

// The same lookup as fullPathForFilename() without its warning, so probing for an optional file
// leaves the log alone.
bool FileUtils::isFileExist(const std::string& name) const {
    return !findFile(root_, searchPaths_, name).empty();
}

std::string FileUtils::writablePath() const {
    std::lock_guard lock(writableMutex_);
    std::string dir = writable_.empty() ? defaultWritableDir() : withSlash(writable_);
    if (dir.empty()) {
        logWarning(
            "FileUtils: no home folder for this account (HOME and XDG_DATA_HOME unset); "
            "nothing will be saved");
        return dir;
    }
    // Only a warning: the path is returned all the same, and a later write there reports its own
    // failure.
    if (!makeDirectories(dir))
        logWarning("FileUtils: cannot create writable directory %s", dir.c_str());
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard lock(writableMutex_);
    writable_ = dir;
}

std::vector<unsigned char> FileUtils::getFileData(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return {};  // already logged
    std::string text, why;
    if (readRegularFile(path, text, &why) != ReadStatus::Ok) {
        logWarning("FileUtils: cannot read %s: %s", path.c_str(), why.c_str());
        return {};
    }
    // An empty file gives the same empty result as a missing or unreadable one; only the log tells
    // them apart.
    return std::vector<unsigned char>(text.begin(), text.end());
}

ReadStatus FileUtils::readRegularFile(const std::string& path, std::string& out, std::string* why,
                                      size_t limit) {
    out.clear();
    // Clears out on every failure, so a caller never gets part of a file.
    auto fail = [&](ReadStatus status, const std::string& reason) {
        out.clear();
        if (why) *why = reason;
        return status;
    };
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, because later calls may change errno.
        const int err = errno;
        return fail(err == ENOENT ? ReadStatus::Missing : ReadStatus::Failed, std::strerror(err));
    }
    struct stat st;
    // Asks about the open descriptor, not the path, so the checks hold for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(ReadStatus::Failed, std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ReadStatus::NotRegular,
                    S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        return fail(ReadStatus::TooLarge, "larger than " + std::to_string(limit) + " bytes");
    }
    // The file may grow while it is read: never take more than the limit.
    out.resize(static_cast<size_t>(st.st_size));
    size_t used = 0;
    while (true) {
        // A full buffer does not prove the end of the file, so it grows and reads again until read
        // gives 0. This also handles files that report size 0 yet have contents, as in /proc.
        if (used == out.size()) {
            if (out.size() > limit) {
                ::close(fd);
                return fail(ReadStatus::TooLarge,
                            "larger than " + std::to_string(limit) + " bytes");
            }
            // One byte past the limit tells "exactly full" from "too large". With a limit of 1000,
            // a 1000-byte file grows the buffer to 1001, reads 0 more and succeeds; a 1001st byte
            // would fill it and fail above.
            out.resize(std::min(limit + 1, out.size() + 4096));
        }
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail(ReadStatus::Failed, std::strerror(err));
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    // Drops the unused tail, also when the file shrank after fstat.
    out.resize(used);
    return ReadStatus::Ok;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<unsigned char> bytes = getFileData(name);
    return std::string(bytes.begin(), bytes.end());
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data) {
    if (path.empty() || path.back() == '/') {
        logWarning("FileUtils: cannot write to '%s': not a file name", path.c_str());
        return false;
    }
    const size_t slash = path.rfind('/');
    // "saves/a.dat" splits into "saves/" and "a.dat"; the slash stays, so that "/a.dat" gives "/"
    // and not an empty folder.
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // In the target's own folder, since rename cannot move a file between file systems. The name's
    // form must stay in step with isTemporaryOf().
    std::string tmp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";

    // Replaces the six X's in tmp with the name it chose, which rename and unlink use below.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        logWarning("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp makes the file 0600; a saved file is readable like any other the app writes.
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, data);
    // err keeps the first failure for the message, since close and unlink can overwrite errno.
    int err = errno;
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name on an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // Closes the descriptor in any case; its error counts only if nothing failed earlier.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // Replaces an existing file in one step. If path is a symbolic link, the link itself is
    // replaced, not its target.
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        logWarning("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(err));
        return false;
    }
    // Makes the rename itself durable.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    // Best effort: the new file is already in place, so a failure here does not change the result.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Must not run while writeFileAtomically() is saving the same path: it would delete the temporary
// in use, and that save's rename would fail.
int FileUtils::removeStaleTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return 0;
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (!isTemporaryOf(name, base)) continue;
        const std::string full = withSlash(dir) + name;
        struct stat st;
        // Only our own leftovers: plain files, never what a link points at.
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Counts only files really deleted; one that cannot be removed is passed over.
        if (::unlink(full.c_str()) == 0) {
            logWarning("FileUtils: removed %s, left by an interrupted save", full.c_str());
            ++removed;
        }
    }
    ::closedir(folder);
    return removed;
}

void FileUtils::reset() {
    root_.clear();
    searchPaths_.clear();
    // Guards writable_ alone; the two fields above are cleared without a lock.
    std::lock_guard lock(writableMutex_);
    writable_.clear();
}

}  // namespace eng
