// What the game prints: a quiet terminal by default, every line with --verbose or in --log's
// file, warnings always.
#include <gtest/gtest.h>

#include <string>

#include "tests/look/runner_world.h"

namespace {

// Closes a new profile's story and opens a Classic game, so that the profile and the board are
// written to the log.
const char* const kScript = "frames 2\ntap 160 20\nframes 2\ntap 80 206\nwait 1\n";

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Terminal, QuietByDefaultEveryLineWithVerbose) {
    ScratchRun quiet;
    quiet.write("play.txt", kScript);
    ASSERT_EQ(quiet.run(ZIMBLE_BINARY, "--headless --seed 1 --writable data --script play.txt"), 0)
        << quiet.err();
    EXPECT_EQ(quiet.out(), "");
    EXPECT_EQ(quiet.err(), "") << "a plain start printed log lines";

    ScratchRun verbose;
    verbose.write("play.txt", kScript);
    ASSERT_EQ(verbose.run(ZIMBLE_BINARY,
                          "--headless --seed 1 --writable data --verbose --script play.txt"),
              0);
    EXPECT_EQ(verbose.out(), "");
    EXPECT_TRUE(has(verbose.err(), "NEW USER")) << verbose.err();
    EXPECT_TRUE(has(verbose.err(), "Writing to file {")) << "the profile";
    EXPECT_TRUE(has(verbose.err(), "gameMode 0")) << "the game's lines";
}

TEST(Terminal, LogFileKeepsEveryLineWhileTheTerminalStaysQuiet) {
    ScratchRun run;
    run.write("play.txt", kScript);
    ASSERT_EQ(run.run(ZIMBLE_BINARY,
                      "--headless --seed 1 --writable data --log game.log --script play.txt"),
              0);
    EXPECT_EQ(run.out(), "");
    EXPECT_EQ(run.err(), "");
    const std::string log = ScratchRun::read(run.path("game.log"));
    for (const char* line :
         {"NEW USER", "Writing to file {", "gameMode 0", "Initialing ZimbleScene"})
        EXPECT_TRUE(has(log, line)) << line;
}

TEST(Terminal, WarningsStillReachTheTerminal) {
    ScratchRun run;
    run.write("play.txt", "frames 2\n");
    ASSERT_EQ(run.run(ZIMBLE_BINARY,
                      "--headless --writable data --resources nowhere --log game.log "
                      "--script play.txt"),
              0);
    EXPECT_EQ(run.out(), "");
    EXPECT_TRUE(has(run.err(), "resource folder")) << run.err();
    EXPECT_TRUE(has(run.err(), "not found")) << "the missing pictures";
    EXPECT_FALSE(has(run.err(), "NEW USER")) << "an informational line";
    // The file has the warnings too, among every other line.
    const std::string log = ScratchRun::read(run.path("game.log"));
    EXPECT_TRUE(has(log, "resource folder"));
    EXPECT_TRUE(has(log, "NEW USER"));
}

}  // namespace
