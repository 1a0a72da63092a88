/*
 * Feeds argument lists to parseRunnerOptions through a small helper and checks the three outcomes:
 * Run with the options filled in, Help, and Error with a message that names the problem.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/runner_options.h"

namespace {

// Puts a program name in front, since the parser expects argv as main gets it. args is taken by
// value, so the caller's list stays unchanged.
OptionsResult parse(std::vector<const char*> args, RunnerOptions& out, std::string& error) {
    args.insert(args.begin(), "zimble");
    return parseRunnerOptions(int(args.size()), args.data(), out, error);
}

TEST(RunnerOptions, EveryOption) {
    RunnerOptions o;
    std::string error;
    // Values come in both forms, "--log=/tmp/l.txt" and "--script s.txt". The seed is 2^64 - 1,
    // the largest that fits, so parsing through a signed or floating type would show.
    ASSERT_EQ(parse({"--headless", "--frame", "320x480", "--writable", "/tmp/w", "--seed",
                     "18446744073709551615", "--language", "zh_TW", "--log=/tmp/l.txt", "--script",
                     "s.txt", "--signed-in", "--resources", "/r", "--demo", "--ranking-url",
                     "http://127.0.0.1:8080/postranking", "--verbose"},
                    o, error),
              OptionsResult::Run)
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frameW, 320);
    EXPECT_EQ(o.frameH, 480);
    EXPECT_EQ(o.writable, "/tmp/w");
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.language, "zh_TW");
    EXPECT_EQ(o.logFile, "/tmp/l.txt");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_TRUE(o.signedIn);
    EXPECT_EQ(o.resources, "/r");
    EXPECT_TRUE(o.demo);
    EXPECT_EQ(o.rankingUrl, "http://127.0.0.1:8080/postranking");
    EXPECT_TRUE(o.verbose);
}

TEST(RunnerOptions, DefaultsAndHelp) {
    RunnerOptions o;
    std::string error;
    ASSERT_EQ(parse({}, o, error), OptionsResult::Run);
    EXPECT_FALSE(o.headless);
    // A separate flag tells whether a seed was given, so no seed value has to mean "unset".
    EXPECT_FALSE(o.hasSeed);
    EXPECT_EQ(o.frameW, 0);
    EXPECT_FALSE(o.verbose);
    EXPECT_EQ(parse({"--help"}, o, error), OptionsResult::Help);
    EXPECT_NE(runnerUsage().find("runs 1 frame and exits 0"), std::string::npos);
}

TEST(RunnerOptions, BadOptionsSayWhatIsWrong) {
    // Each case pairs the arguments with a part of the message they must cause. A seed of -1 is
    // listed because strtoull would accept it and wrap it round to 2^64 - 1. "64ax100" has to fail
    // although it starts with digits, and a zero width is refused too.
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--frame", "640"}, "--frame"},
        {{"--frame", "0x100"}, "--frame"},
        {{"--frame", "64ax100"}, "--frame"},
        {{"--frame"}, "--frame needs a value"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "99999999999999999999999"}, "--seed"},
        {{"--script"}, "--script needs a value"},
        {{"--log="}, "--log needs a non-empty value"},
        {{"--ranking-url"}, "--ranking-url needs a value"},
        {{"--headless=yes"}, "takes no value"},
        {{"--verbose=1"}, "--verbose takes no value"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"extra"}, "unknown option 'extra'"},
    };
    for (const auto& [args, part] : cases) {
        SCOPED_TRACE(part);
        // Fresh options and error text for each case, so that no message is left over from the one
        // before.
        RunnerOptions o;
        std::string error;
        EXPECT_EQ(parse(args, o, error), OptionsResult::Error);
        EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

}  // namespace
