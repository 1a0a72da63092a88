#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace eng {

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
    // ~/.local/share/zimble/), created on first use; setWritablePath overrides it.
    // Safe to call from any thread (the Java side saves the profile from its own).
    std::string writablePath() const;
    void setWritablePath(const std::string& dir);

    // Whole file as bytes (`name` through the search paths, or an absolute path). A missing
    // file gives no bytes and a log line.
    std::vector<unsigned char> getFileData(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;
    // Writes `data` to `path` through a temporary file and a rename, so the old file stays
    // whole if writing fails. False (and a log line) on failure.
    static bool writeFileAtomically(const std::string& path, const std::string& data);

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
