// The engine log's levels: standard error gets warnings (and assertion failures) only, unless
// verbose; the log file and the in-memory sink get every line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace {

// What the lines logged by `body` wrote to standard error.
template <typename Body>
std::string stderrOf(Body body) {
    // mkstemp writes the real name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/zimble-log-test-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // Text already buffered must leave through the old descriptor, or it would be counted as the
    // body's output.
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fd, 2);
    body();
    // Flushed again before descriptor 2 is put back, so that everything the body wrote lands in
    // the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    unlink(path);
    return text.str();
}

// Logs exactly three lines in a fixed order, which the tests below rely on by count and index. The
// failed assertion has to return here for its line to be the third.
void logOneOfEach() {
    eng::log("an informational %s", "line");
    eng::logWarning("a warning about %d files", 2);
    ENG_ASSERT(1 == 2, "an assertion");
}

// The log's settings are shared by the whole process, so each test starts from known levels and an
// emptied sink, and leaves the log quiet for whatever runs next.
class LogLevels : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogQuiet(false);
        eng::setLogVerbose(false);
        eng::takeLogLines();
    }
    void TearDown() override {
        eng::setLogVerbose(false);
        eng::setLogQuiet(true);
        eng::setLogFile("");
        eng::takeLogLines();
    }
};

TEST_F(LogLevels, StandardErrorGetsWarningsOnlyUnlessVerbose) {
    const std::string quiet = stderrOf(logOneOfEach);
    EXPECT_EQ(quiet.find("an informational line"), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("a warning about 2 files\n"), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("Assert failed: an assertion"), std::string::npos) << quiet;

    eng::setLogVerbose(true);
    const std::string verbose = stderrOf(logOneOfEach);
    EXPECT_NE(verbose.find("an informational line\n"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("a warning about 2 files\n"), std::string::npos) << verbose;

    // Verbose is still on from above, so this also shows that quiet wins over it.
    eng::setLogQuiet(true);
    EXPECT_EQ(stderrOf(logOneOfEach), "") << "quiet silences even warnings";
}

TEST_F(LogLevels, TheFileAndTheSinkKeepEveryLine) {
    char path[] = "/tmp/zimble-log-file-XXXXXX";
    close(mkstemp(path));
    ASSERT_TRUE(eng::setLogFile(path));
    eng::takeLogLines();
    // The returned text is dropped; the wrapper just keeps these lines off the test run's own
    // standard error.
    stderrOf(logOneOfEach);
    eng::setLogFile("");
    std::ifstream in(path);
    std::vector<std::string> fileLines;
    for (std::string line; std::getline(in, line);) fileLines.push_back(line);
    unlink(path);
    const std::vector<std::string> sink = eng::takeLogLines();
    const std::vector<const std::vector<std::string>*> both = {&fileLines, &sink};
    for (const std::vector<std::string>* lines : both) {
        ASSERT_EQ(lines->size(), 3u);
        EXPECT_EQ((*lines)[0], "an informational line");
        EXPECT_EQ((*lines)[1], "a warning about 2 files");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the rest of the line is free to vary.
        EXPECT_EQ((*lines)[2].rfind("Assert failed: an assertion", 0), 0u);
    }
}

}  // namespace
