#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace eng {

// Largest file the engine reads whole; anything bigger is treated as unreadable.
constexpr size_t kMaxFileBytes = 16u * 1024 * 1024;

// How a whole-file read ended.
enum class ReadStatus {
    Ok,
    Missing,     // no such file
    NotRegular,  // a directory, FIFO, device or socket (also through a link)
    TooLarge,    // over the size limit
    Failed,      // could not be opened or read for another reason
};

// Where assets and the writable directory are. Asset names are relative ("image/a.png",
// "lang_en.json"); each is looked up under the resource root joined with every search path in
// turn, and the first folder that holds it wins.
class FileUtils {
  public:
    static FileUtils& shared();

    // Folder that the search paths are relative to (absolute search paths are kept as given).
    void setResourceRoot(const std::string& root);
    const std::string& resourceRoot() const { return root_; }
    // Folders tried in order; an empty list means the resource root alone.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Full path of the first existing match, or empty (with a log line) when none holds it.
    // An absolute existing path is returned as is.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // The app's writable directory, ending in '/': on Linux $XDG_DATA_HOME/zimble/ (or
    // ~/.local/share/zimble/, with the account's home from the password database when HOME is
    // unset), created on first use; setWritablePath overrides it. Empty (with a log line) when
    // the account has no home: nothing may then be saved, rather than into a shared folder.
    // Safe to call from any thread (the Java side saves the profile from its own).
    std::string writablePath() const;
    void setWritablePath(const std::string& dir);

    // Whole file as bytes (`name` through the search paths, or an absolute path). A missing,
    // unreadable, non-regular or too large file gives no bytes and a log line.
    std::vector<unsigned char> getFileData(const std::string& name) const;
    // Reads the regular file at `path` whole into `out`, never blocking on a FIFO or reading
    // more than `limit` bytes. On any status but Ok, `out` is empty and `why` (when given)
    // says what went wrong, for a log line.
    static ReadStatus readRegularFile(const std::string& path, std::string& out,
                                      std::string* why = nullptr, size_t limit = kMaxFileBytes);
    std::string getStringFromFile(const std::string& name) const;
    // Writes `data` to `path` through a temporary file and a rename, so the old file stays
    // whole if writing fails. False (and a log line) on failure.
    static bool writeFileAtomically(const std::string& path, const std::string& data);
    // Removes the temporaries that writeFileAtomically leaves for `path` when the process is
    // killed mid-save. Only call it while nothing is saving `path`. Returns how many it removed.
    static int removeStaleTemporaries(const std::string& path);

    // Back to defaults (tests).
    void reset();

  private:
    FileUtils() = default;
    std::string root_;
    std::vector<std::string> searchPaths_;
    mutable std::mutex writableMutex_;
    std::string writable_;
};

}  // namespace eng
