#include "engine/files/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// mkdir -p; true if the directory exists afterwards.
bool makeDirectories(const std::string& dir) {
    std::string partial;
    for (size_t i = 0; i < dir.size(); ++i) {
        partial += dir[i];
        if ((dir[i] == '/' || i + 1 == dir.size()) && partial != "/") {
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string defaultWritableDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && isAbsolute(xdg)) return withSlash(xdg) + "zimble/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(home) + ".local/share/zimble/";
    return "/tmp/zimble/";
}

// Writes all of `data` to `fd`, retrying on short writes.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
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
    if (isAbsolute(name)) return isRegularFile(name) ? name : std::string();
    const std::string base = root.empty() ? std::string() : withSlash(root);
    if (searchPaths.empty()) return isRegularFile(base + name) ? base + name : std::string();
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

void FileUtils::setResourceRoot(const std::string& root) { root_ = root; }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string path = findFile(root_, searchPaths_, name);
    if (path.empty()) logWarning("FileUtils: file not found: '%s'", name.c_str());
    return path;
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !findFile(root_, searchPaths_, name).empty();
}

std::string FileUtils::writablePath() const {
    std::lock_guard lock(writableMutex_);
    std::string dir = writable_.empty() ? defaultWritableDir() : withSlash(writable_);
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logWarning("FileUtils: cannot open %s", path.c_str());
        return {};
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (in.bad()) {
        logWarning("FileUtils: cannot read %s", path.c_str());
        return {};
    }
    return bytes;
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
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";

    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        logWarning("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp makes the file 0600; a saved file is readable like any other the app writes.
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, data);
    int err = errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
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
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void FileUtils::reset() {
    root_.clear();
    searchPaths_.clear();
    std::lock_guard lock(writableMutex_);
    writable_.clear();
}

}  // namespace eng
