// Where the profile goes when the environment names no home: the account's own home from the
// password database, and never a shared folder.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"

namespace {

// In a child running as `uid` with HOME and XDG_DATA_HOME unset: the writable directory, then
// "|", then the profile's path after a new profile was made and saved.
std::string askAsAccount(uid_t uid) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        eng::setLogQuiet(true);
        int status = 1;
        if (setgid(65534) == 0 && setuid(uid) == 0) {
            unsetenv("HOME");
            unsetenv("XDG_DATA_HOME");
            eng::FileUtils::shared().reset();
            std::string answer = eng::FileUtils::shared().writablePath() + "|";
            ZimbleUser user;
            user.init();
            answer += ZimbleUser::filePath();
            status =
                write(fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size())
                    ? 0
                    : 1;
        }
        _exit(status);
    }
    close(fds[1]);
    std::string answer;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return answer;
}

TEST(WritableHome, WithoutHomeTheAccountsHomeIsUsedOrNothingIsSaved) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as other accounts";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string home = nobody->pw_dir;
    EXPECT_EQ(askAsAccount(nobody->pw_uid),
              home + "/.local/share/zimble/|" + home + "/.local/share/zimble/user.json");

    // An account the password database does not know has no home: no saves at all.
    uid_t unknown = 61000;
    while (getpwuid(unknown)) ++unknown;
    EXPECT_EQ(askAsAccount(unknown), "|");
}

}  // namespace
