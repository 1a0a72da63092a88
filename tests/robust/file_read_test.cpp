/*
 * Checks that file reads accept only regular files of limited size, report each failure as a
 * status or an empty result, and that leftovers of interrupted saves are cleared away. Each test
 * builds its files in a temporary directory, calls FileUtils and compares the status, the bytes
 * and the log. The log is emptied before each test, and taking its lines empties it again, so a
 * check sees only what was logged since the last one. One test reads in a child process because it
 * gives up its privileges for good.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "tests/engine/services/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::FileUtils;
using eng::ReadStatus;

// True if at least one line contains the part; the rest of the line is free to change.
bool logged(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class FileReadTest : public ::testing::Test {
  protected:
    // Lines are still collected while the log is quiet, and the tests below depend on that.
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::takeLogLines();
    }
    TempDir dir;
};

// Only regular files are read, whole and within the limit; nothing here may block or read
// without end.
TEST_F(FileReadTest, ReadsOnlyRegularFilesWithinTheLimit) {
    dir.write("small.json", "{\"a\": 1}");
    // 64 and 65 bytes sit on either side of the limit passed below: exactly 64 is still read, one
    // more is refused.
    dir.write("exact.bin", std::string(64, 'x'));
    dir.write("over.bin", std::string(65, 'x'));
    dir.write("empty.json", "");
    fs::create_directory(dir / "folder");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that did not check the type would hang.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // This device never reaches an end. It is placed behind a link to show that the target's type
    // counts, while the link to small.json is read normally.
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "small.json", dir / "link.json");

    struct Case {
        const char* name;
        ReadStatus status;
        std::string text;
        const char* why;
    } cases[] = {
        {"small.json", ReadStatus::Ok, "{\"a\": 1}", ""},
        {"link.json", ReadStatus::Ok, "{\"a\": 1}", ""},
        {"exact.bin", ReadStatus::Ok, std::string(64, 'x'), ""},
        {"empty.json", ReadStatus::Ok, "", ""},
        {"over.bin", ReadStatus::TooLarge, "", "larger than 64 bytes"},
        {"folder", ReadStatus::NotRegular, "", "directory"},
        {"pipe", ReadStatus::NotRegular, "", "not a regular file"},
        {"zero", ReadStatus::NotRegular, "", "not a regular file"},
        {"missing", ReadStatus::Missing, "", "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with old text to show that a failed read clears the output as well.
        std::string out = "stale";
        std::string why;
        EXPECT_EQ(FileUtils::readRegularFile(dir / c.name, out, &why, 64), c.status);
        EXPECT_EQ(out, c.text);
        // An empty expected text is found in any string, so the Ok rows demand nothing of the
        // reason.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// A file that cannot be opened is a status, not an exception. Root reads files whatever their
// mode, so the read runs in a child as an ordinary account.
TEST_F(FileReadTest, UnreadableFileIsAnErrorNotAnException) {
    const std::string path = dir.write("locked.json", "{}");
    fs::permissions(path, fs::perms::none);
    // Opens the directory to every account, so the child can reach the file and is stopped by the
    // file's own mode.
    fs::permissions(dir.path(), fs::perms::all);
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is changed first, because after setuid() the process would no longer have the
        // right to do it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        std::string out, why;
        const ReadStatus status = FileUtils::readRegularFile(path, out, &why);
        // _exit() ends the child without running destructors or exit handlers, which belong to the
        // parent's test run.
        _exit(status == ReadStatus::Failed && why.find("denied") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status, so this is settled before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong status or reason; 2: could not drop root";
}

// Assets go through the same reader: a pipe or a huge file in place of an asset is logged and
// gives no bytes.
TEST_F(FileReadTest, AssetReadsRefuseWhatIsNotAFileOfSaneSize) {
    // One byte above the general limit, the smallest size that must be refused.
    dir.write("big.json", std::string(eng::kMaxFileBytes + 1, ' '));
    ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    EXPECT_TRUE(FileUtils::shared().getFileData(dir / "big.json").empty());
    EXPECT_TRUE(logged(eng::takeLogLines(), "larger than"));
    EXPECT_TRUE(FileUtils::shared().getFileData(dir / "pipe.json").empty());
    EXPECT_TRUE(logged(eng::takeLogLines(), "pipe.json"));
}

// A killed save leaves ".<name>.XXXXXX" behind; only such plain files are removed.
TEST_F(FileReadTest, StaleTemporariesOfOneNameAreRemoved) {
    const std::string target = dir.write("user.json", "{}");
    // The ending must be exactly six letters or digits. "toolong" has seven, "AbC12" five, and
    // "ab_123" has an underscore; the other kept names lack the leading dot, belong to another
    // file or have no ending.
    const char* removed[] = {".user.json.AbC123", ".user.json.zzzzzz"};
    const char* kept[] = {".user.json.toolong", ".user.json.ab_123", "user.json.AbC123",
                          ".device_id.AbC123",  ".user.json.",       ".user.json.AbC12"};
    for (const char* name : removed) dir.write(name, "half a save");
    for (const char* name : kept) dir.write(name, "not ours");
    // Both names have the right shape, so only their type, a directory and a link, protects them.
    fs::create_directory(dir / ".user.json.Dir123");
    fs::create_symlink(dir / "user.json", dir / ".user.json.Lnk123");

    EXPECT_EQ(FileUtils::removeStaleTemporaries(target), 2);
    for (const char* name : removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::is_directory(dir / ".user.json.Dir123"));
    EXPECT_TRUE(fs::is_symlink(dir / ".user.json.Lnk123"));
    // The link above points to this file, so its content also shows that nothing was done through
    // the link.
    EXPECT_EQ(readWholeFile(target), "{}");
    EXPECT_TRUE(logged(eng::takeLogLines(), "interrupted save"));
}

}  // namespace
