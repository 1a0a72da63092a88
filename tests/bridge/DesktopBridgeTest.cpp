// The platform bridge on Linux: recorded calls, answers from the runner's options, the device
// identifier kept in the writable directory, and links opened without a shell.
#include <gtest/gtest.h>
#include <json/writer.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/bridge/desktop_bridge.h"
#include "desktop/runner_options.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/language.h"
#include "engine/platform/platform_calls.h"
#include "jni/ZimbleJni.h"

namespace fs = std::filesystem;

namespace {

// Each test calls the plain bridge functions the game uses and then checks what they left behind:
// the list of recorded calls, the log lines, or files in a fresh temporary directory. SetUp points
// the writable path at that directory, selects headless options and empties the record and the
// log, so a test sees its own traces. Runner options decide the answers and whether a link may
// start the opener, so tests that need others replace them before calling the bridge. TearDown
// puts the shared settings back.
class DesktopBridge : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the six X characters in place, so the template must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/zimble-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        eng::setLogQuiet(true);
        eng::FileUtils::shared().setWritablePath(dir_.string());
        RunnerOptions options;
        options.headless = true;
        setRunnerOptions(options);
        eng::takePlatformCalls();
        eng::takeLogLines();
    }
    void TearDown() override {
        // The options, opener, language override and writable path outlive the fixture, so each is
        // set again for the next test. The directory is deleted last, once the writable path no
        // longer names it.
        setRunnerOptions(RunnerOptions());
        setDesktopLinkOpener("xdg-open");
        eng::setLanguageOverride("");
        eng::FileUtils::shared().setWritablePath("");
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// A file that cannot be opened reads as empty text, so a comparison with expected content fails
// instead of throwing.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(DesktopBridge, RecordsEveryCallWithItsArguments) {
    isSignedInGoogle();
    showFullAds("gamepause");
    showLeaderboards(-1);
    showAchievements();
    updateLeaderboard(1, 5230);
    updateAchievement(7);
    updateAchievementIncremental(5, 2);
    finish();
    showBanner();
    getDeviceID();
    getLanguage();
    openURLJNI("https://example.com/");
    // Pairs of the bridge function's name and its argument array as JSON text. Strings keep their
    // quotes there, so a number recorded as a string would not match.
    const char* expected[][2] = {
        {"isSignedInGoogle", "[]"},
        {"showFullAds", "[\"gamepause\"]"},
        {"showLeaderboards", "[-1]"},
        {"showAchievements", "[]"},
        {"updateLeaderboard", "[1,5230]"},
        {"updateAchievement", "[7]"},
        {"updateAchievementIncremental", "[5,2]"},
        {"finish", "[]"},
        {"showBanner", "[]"},
        {"getDeviceID", "[]"},
        {"getLanguage", "[]"},
        {"openURLJNI", "[\"https://example.com/\"]"},
    };
    Json::Value calls = eng::takePlatformCalls();
    // This has to be an ASSERT: the loop below indexes expected by the number of recorded calls
    // and would run past its end if there were more.
    ASSERT_EQ(calls.size(), std::size(expected));
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    for (Json::ArrayIndex i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i]["name"].asString(), expected[i][0]);
        EXPECT_EQ(Json::writeString(compact, calls[i]["args"]), expected[i][1]) << expected[i][0];
    }
}

TEST_F(DesktopBridge, AnswersFromTheRunnerOptions) {
    EXPECT_FALSE(isSignedInGoogle()) << "signed out by default";
    eng::setLanguageOverride("fr_FR");
    EXPECT_EQ(getLanguage(), "fr_FR") << "the locale without --language";

    // The fr_FR override is still in force here, so zh_TW below shows that the runner's language
    // option wins over the locale.
    RunnerOptions options;
    options.headless = true;
    options.signedIn = true;
    options.language = "zh_TW";
    setRunnerOptions(options);
    EXPECT_TRUE(isSignedInGoogle());
    EXPECT_EQ(getLanguage(), "zh_TW");
}

TEST_F(DesktopBridge, DeviceIdIsRandomStableAndKeptInTheWritableDirectory) {
    const std::string id = getDeviceID();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(getDeviceID(), id);
    EXPECT_EQ(readText(dir_ / "device_id"), id + "\n");

    // A damaged file gets a new identifier; another installation has its own.
    std::ofstream(dir_ / "device_id") << "not an id\n";
    // The change on disk is noticed by the next call, so the identifier may not be held in memory
    // alone.
    const std::string replaced = getDeviceID();
    EXPECT_NE(replaced, id);
    EXPECT_EQ(readText(dir_ / "device_id"), replaced + "\n");
    fs::remove(dir_ / "device_id");
    EXPECT_NE(getDeviceID(), replaced);
}

TEST_F(DesktopBridge, OnlyWebAndMailLinksAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"http://example.com", true},
        {"HTTPS://example.com/x?y=1", true},
        {"mailto:help@example.com", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-h", false},
        {"", false},
        {"  https://example.com", false},
        {"ftp://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nforged line", false},
        {"https://example.com/\t", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/%20a%0A", true},   // percent-encoded is fine
        {"https://example.com/\xc3\xa9", true},  // UTF-8 beyond ASCII is not a control
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableLink(c.url), c.openable) << c.url;
}

// The opener gets the link as its one argument: nothing in it reaches a shell.
TEST_F(DesktopBridge, OpensLinksWithTheOpenerAndNoShell) {
    const fs::path opener = dir_ / "opener.sh";
    const fs::path out = dir_ / "opener.out";
    // The script prints its argument count and then each argument on its own line. It writes to a
    // side file and renames it, so the wait below cannot find a half-written result.
    std::ofstream(opener)
        << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"" << out.string()
        << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    setDesktopLinkOpener(opener.string());
    // SetUp chose headless, in which no opener runs, so this test needs options without it.
    RunnerOptions windowed;
    setRunnerOptions(windowed);

    const fs::path marker = dir_ / "marker";
    // A shell would run both touch commands and create the marker. ${IFS} stands in for the
    // spaces, because a link with a real space is refused before it gets to the opener.
    const std::string url = "https://example.com/a;touch${IFS}" + marker.string() +
                            "$(touch${IFS}" + marker.string() + ")'\"";
    openURLJNI("file:///etc/passwd");  // refused: nothing runs
    openURLJNI(url.c_str());
    // The opener is a separate process, so its output is polled for: 500 tries of 10 ms, at most
    // about 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(out)) << "the opener did not run";
    // The leading 1 is the script's argument count; the link follows unchanged, quotes and all.
    EXPECT_EQ(readText(out), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(marker));

    std::vector<std::string> lines = eng::takeLogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("not opening 'file:///etc/passwd'") != std::string::npos;
    }));
}

// A refused link is logged escaped: it can neither forge a log line nor hide its tail.
TEST_F(DesktopBridge, RefusedLinksAreLoggedEscaped) {
    eng::takeLogLines();
    openURLJNI("https://example.com/\nAssert failed: forged\\\x1b[2J");
    std::vector<std::string> lines = eng::takeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    EXPECT_EQ(lines[0].find('\x1b'), std::string::npos);
    // The newline byte becomes \x0a, the single backslash is doubled and the escape byte becomes
    // \x1b; the rest of the link stays readable.
    EXPECT_NE(lines[0].find("'https://example.com/\\x0aAssert failed: forged\\\\\\x1b[2J'"),
              std::string::npos)
        << lines[0];
}

TEST_F(DesktopBridge, HeadlessRunsOpenNothing) {
    const fs::path opener = dir_ / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\ntouch \"$0.ran\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    setDesktopLinkOpener(opener.string());
    openURLJNI("https://example.com/");
    // An opener started by mistake would run in the background, so an immediate check could miss
    // the file it creates.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(dir_ / "opener.sh.ran"));
    EXPECT_EQ(eng::takePlatformCalls().size(), 1u) << "still recorded";
}

}  // namespace
