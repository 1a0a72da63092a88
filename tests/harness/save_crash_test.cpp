// The profile on disk survives whatever happens to a save: the process killed at any moment,
// a disk that is full, a folder the game may not write. It is always a whole profile, the old
// one or the new one, and the game goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
}

class SaveCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        char tmpl[] = "/tmp/zimble-save-crash-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        eng::FileUtils::shared().setWritablePath(dir_ + "/");
        // A profile with some history, so that a save is more than a few bytes.
        ZimbleUser user;
        user.init();
        user.coin = 1000;
        user.mode1Best = 4321;
        for (int level = 1; level <= 40; ++level) user.setLevel(level, level * 1000);
        user.writeFile();
        path_ = ZimbleUser::filePath();
        eng::takeLogLines();
    }
    void TearDown() override {
        ::chmod(dir_.c_str(), 0755);
        fs::remove_all(dir_);
        eng::FileUtils::shared().reset();
    }

    // Runs `body` in a child process and returns its exit status (-1 if it did not exit).
    template <class Body>
    static int inChild(Body body) {
        pid_t pid = fork();
        if (pid == 0) _exit(body());
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Exit status of a child that saved: 0 when the failed save was logged as such.
    static int savedAndLogged(ZimbleUser& user) {
        user.coin = 5;
        user.writeFile();
        user.writeFile();  // the game goes on and tries again
        for (const std::string& line : eng::takeLogLines())
            if (line.find("could not be saved") != std::string::npos) return 0;
        return 4;
    }

    std::string dir_, path_;
};

int killCount() {
    const char* n = std::getenv("ZIMBLE_SAVE_KILLS");
    return n ? std::max(1, std::atoi(n)) : 120;
}

TEST_F(SaveCrashTest, KilledSavesAlwaysLeaveTheOldOrTheNewProfile) {
    const int kills = killCount();
    std::mt19937 rng(20261225);
    int lastCoin = 1000, strays = 0;
    for (int k = 0; k < kills; ++k) {
        int saved[2];
        ASSERT_EQ(pipe(saved), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Saves one new profile after another (one more coin each) until killed, and
            // reports the coins of each save that has returned.
            close(saved[0]);
            ZimbleUser user;
            user.init();
            for (;;) {
                ++user.coin;
                user.writeFile();
                if (write(saved[1], &user.coin, sizeof user.coin) != sizeof user.coin) _exit(3);
            }
        }
        close(saved[1]);
        int reported = 0;
        ASSERT_EQ(read(saved[0], &reported, sizeof reported), ssize_t(sizeof reported))
            << "the saving child made no save";
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << k;
        for (int coin = 0; read(saved[0], &coin, sizeof coin) == ssize_t(sizeof coin);)
            reported = coin;
        close(saved[0]);
        if (entries(dir_).size() > 1) ++strays;

        ZimbleUser loaded;
        loaded.init();
        ASSERT_FALSE(fs::exists(path_ + ".broken"))
            << "kill " << k << " left an unreadable profile";
        // The last save that returned, or the one the kill interrupted: nothing else.
        ASSERT_GE(loaded.coin, reported) << "kill " << k << " lost a finished save";
        ASSERT_LE(loaded.coin, reported + 1) << "kill " << k;
        EXPECT_EQ(loaded.mode1Best, 4321) << "kill " << k;
        EXPECT_EQ(loaded.getLevel(40), 40000) << "kill " << k;
        // The start of the game clears what a killed save left behind.
        EXPECT_EQ(entries(dir_), std::vector<std::string>{"user.json"}) << "kill " << k;
        lastCoin = loaded.coin;
    }
    RecordProperty("kills", kills);
    RecordProperty("killed_mid_save", strays);
    std::printf("%d kills, %d left a temporary behind, %d saves reached the disk\n", kills, strays,
                lastCoin - 1000);
}

TEST_F(SaveCrashTest, AFullDiskKeepsTheOldProfileAndTheGameGoesOn) {
    const std::string before = readAll(path_);
    int status = inChild([this] {
        // Every file this process writes stops at 64 bytes: the disk is full.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        ZimbleUser user;
        user.init();
        if (user.coin != 1000) return 5;
        return savedAndLogged(user);
    });
    EXPECT_EQ(status, 0) << "the failed save must be logged and the game go on";
    EXPECT_EQ(readAll(path_), before);
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"user.json"});
}

TEST_F(SaveCrashTest, AFolderTheGameMayNotWriteKeepsTheOldProfile) {
    const std::string before = readAll(path_);
    const bool root = geteuid() == 0;
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);  // the profile stays readable to the child
    int status = inChild([this, root] {
        // Root writes anywhere, so the child drops to an ordinary account first.
        if (root) {
            if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
        } else if (::chmod(dir_.c_str(), 0555) != 0) {
            return 3;
        }
        ZimbleUser user;
        user.init();
        if (user.coin != 1000) return 5;
        return savedAndLogged(user);
    });
    EXPECT_EQ(status, 0) << "the failed save must be logged and the game go on";
    EXPECT_EQ(readAll(path_), before);
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"user.json"});
}

}  // namespace
