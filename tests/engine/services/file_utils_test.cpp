/*
 * Checks file lookup, reading, the writable folder and atomic writes against real files in a
 * temporary folder. The fixture points the process-wide FileUtils object at that folder and
 * empties the captured log before each test body, so a test sees just the lines it caused. Tests
 * create files through the folder object, call FileUtils, then compare paths, bytes or directory
 * contents. The read-only case does its write in a forked child, because dropping root rights
 * can't be undone in the test process.
 */
#include "engine/files/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/base/log.h"
#include "tests/engine/services/temp_dir.h"
#include "tests/support/scoped_env.h"

namespace {

using eng::FileUtils;

bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

using test_support::ScopedEnv;

class FileUtilsTest : public ::testing::Test {
  protected:
    // The reset comes first, since it would otherwise wipe the root and search paths set below.
    // Taking the log lines last throws away anything the set-up itself logged.
    void SetUp() override {
        eng::setLogQuiet(true);
        FileUtils::shared().reset();
        FileUtils::shared().setResourceRoot(dir.path());
        FileUtils::shared().setSearchPaths({"imagehd", "image", "config"});
        eng::takeLogLines();
    }
    // The object outlives the test, so its root must not go on pointing at a folder that is about
    // to vanish.
    void TearDown() override { FileUtils::shared().reset(); }

    // As a member it exists before SetUp runs and is destroyed only after TearDown.
    TempDir dir;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    dir.write("imagehd/both.png", "hd");
    dir.write("image/both.png", "sd");
    dir.write("image/only_sd.png", "sd");
    dir.write("config/lang_en.json", "{}");
    dir.write("sub/deep.txt", "x");

    // both.png lies in two folders and must come from imagehd, the first in the list; only_sd.png
    // falls through to image, and lang_en.json to config.
    struct Case {
        std::string name;
        std::string expected;  // relative to the temp dir; empty: not found
    } cases[] = {
        {"both.png", "imagehd/both.png"},
        {"only_sd.png", "image/only_sd.png"},
        {"lang_en.json", "config/lang_en.json"},
        {"deep.txt", ""},  // not in any search path
        {"nothing.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A not-found case is compared with the empty string itself, not with the folder joined to
        // an empty name.
        std::string expected = c.expected.empty() ? "" : dir / c.expected;
        EXPECT_EQ(FileUtils::shared().fullPathForFilename(c.name), expected);
        EXPECT_EQ(FileUtils::shared().isFileExist(c.name), !c.expected.empty());
    }
    // Reading by bare name uses the same order: "hd" comes back, not the "sd" of the later folder.
    EXPECT_EQ(FileUtils::shared().getStringFromFile("both.png"), "hd");
}

TEST_F(FileUtilsTest, AbsoluteNamesAndNoSearchPaths) {
    std::string abs = dir.write("elsewhere/a.txt", "abs");
    EXPECT_EQ(FileUtils::shared().fullPathForFilename(abs), abs);
    // An absolute name is still checked for existence: a missing one gives an empty path, not the
    // name back.
    EXPECT_EQ(FileUtils::shared().fullPathForFilename(dir / "elsewhere/none.txt"), "");

    // An absolute search path is used as is, not under the root.
    FileUtils::shared().setSearchPaths({dir / "elsewhere", "image"});
    EXPECT_EQ(FileUtils::shared().fullPathForFilename("a.txt"), abs);

    // No search paths: the root alone.
    dir.write("top.txt", "t");
    FileUtils::shared().setSearchPaths({});
    EXPECT_EQ(FileUtils::shared().fullPathForFilename("top.txt"), dir / "top.txt");
    // A directory is not a file.
    EXPECT_FALSE(FileUtils::shared().isFileExist("elsewhere"));
}

TEST_F(FileUtilsTest, MissingFileGivesNoBytesAndALogLine) {
    EXPECT_TRUE(FileUtils::shared().getFileData("image/nope.png").empty());
    EXPECT_TRUE(anyLineContains(eng::takeLogLines(), "nope.png"));
    EXPECT_EQ(FileUtils::shared().getStringFromFile("nope.json"), "");
    EXPECT_TRUE(anyLineContains(eng::takeLogLines(), "nope.json"));
}

TEST_F(FileUtilsTest, FileDataIsEveryByte) {
    // The length is given because the literal holds NULs: without it the string would end after
    // "a". The 8 bytes also cover CR LF and 0xff, which a text-mode or signed-char read could
    // alter.
    const std::string bytes("a\0b\r\n\xff\x00z", 8);
    dir.write("config/bin.dat", bytes);
    std::vector<unsigned char> data = FileUtils::shared().getFileData("bin.dat");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    dir.write("config/empty.dat", "");
    EXPECT_TRUE(FileUtils::shared().getFileData("empty.dat").empty());
    EXPECT_TRUE(eng::takeLogLines().empty());  // an empty file is not an error
}

TEST_F(FileUtilsTest, WritablePathOverrideIsCreatedAndEndsWithSlash) {
    // Neither folder level exists yet, and the name has no final slash; both must be supplied. The
    // second path already ends in a slash, which must not be doubled.
    FileUtils::shared().setWritablePath(dir / "save/here");
    EXPECT_EQ(FileUtils::shared().writablePath(), dir / "save/here/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "save/here"));
    FileUtils::shared().setWritablePath(dir / "slash/");
    EXPECT_EQ(FileUtils::shared().writablePath(), dir / "slash/");
}

TEST_F(FileUtilsTest, WritablePathFollowsXdgThenHome) {
    {
        // Scoped to this block, so that the value is gone before the HOME case starts.
        ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
        EXPECT_EQ(FileUtils::shared().writablePath(), dir / "xdg/zimble/");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg/zimble"));
    }
    // XDG_DATA_HOME wins over HOME, so it has to be out of the way here.
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", (dir / "home").c_str());
    EXPECT_EQ(FileUtils::shared().writablePath(), dir / "home/.local/share/zimble/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home/.local/share/zimble"));
}

TEST_F(FileUtilsTest, WriteAtomicallyReplacesAndLeavesNoTemporaries) {
    std::string path = dir / "user.json";
    EXPECT_TRUE(FileUtils::writeFileAtomically(path, "first"));
    EXPECT_EQ(readWholeFile(path), "first");
    EXPECT_TRUE(FileUtils::writeFileAtomically(path, "second, longer"));
    EXPECT_EQ(readWholeFile(path), "second, longer");
    // Going from 14 characters to none shows that no tail of the longer contents survives.
    EXPECT_TRUE(FileUtils::writeFileAtomically(path, ""));
    EXPECT_EQ(readWholeFile(path), "");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    // Just user.json: a temporary file left by one of the three writes would raise the count.
    EXPECT_EQ(entries, 1);
}

TEST_F(FileUtilsTest, WriteAtomicallyFailsCleanlyOnBadTargets) {
    // A missing folder and a folder name in place of a file.
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir / "no/such/dir/user.json", "x"));
    EXPECT_TRUE(anyLineContains(eng::takeLogLines(), "user.json"));
    std::filesystem::create_directory(dir / "adir");
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir / "adir", "x"));
    // The failed write must not have replaced or removed the folder that holds the name.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "adir"));
}

// The write runs in a child process as an unprivileged user (root ignores folder permissions),
// and its exit code reports the result: 0 failed with a log line, 1 succeeded, 2 failed silently.
int writeInReadOnlyDir(const std::string& parent, const std::string& dirPath,
                       const std::string& file) {
    chmod(parent.c_str(), 0755);  // the other user may pass through, but not write below
    // Read and search only: no entry can be created or renamed in the folder, whatever the mode of
    // the files in it.
    chmod(dirPath.c_str(), 0555);
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first, since a process that has given up root can no longer change it. A
        // user other than root needs no switch, because the folder mode binds its owner too. Code
        // 3 means the switch failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        // The child inherits the parent's captured log, so old lines are dropped before the write
        // is judged by them.
        eng::takeLogLines();
        bool ok = FileUtils::writeFileAtomically(file, "new contents");
        // _exit skips destructors and exit handlers, which would otherwise act on the child's
        // copies of the parent's objects, such as the temporary folder.
        _exit(ok ? 1 : (anyLineContains(eng::takeLogLines(), "user.json") ? 0 : 2));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Without write permission the folder's entries could not be removed at clean-up.
    chmod(dirPath.c_str(), 0755);
    // A child killed by a signal gives -1, which is none of its exit codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileUtilsTest, WriteAtomicallyKeepsOldFileWhenFolderIsUnwritable) {
    std::string folder = dir / "locked";
    std::filesystem::create_directory(folder);
    std::string path = dir.write("locked/user.json", "old contents");
    // The file itself is writable by anyone: only a write in place could change it.
    chmod(path.c_str(), 0666);
    EXPECT_EQ(writeInReadOnlyDir(dir.path(), folder, path), 0);
    EXPECT_EQ(readWholeFile(path), "old contents");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++entries;
    }
    // The failed attempt must leave no temporary file beside user.json.
    EXPECT_EQ(entries, 1);
}

}  // namespace
