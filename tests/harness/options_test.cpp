// The bot's command-line options: good values are taken, bad ones refused with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/runner_options.h"

namespace {

// The numbers are compared only when ok is true, so refused rows just hold 0 there.
struct OptionCase {
    std::vector<const char*> args;
    bool ok;
    int games;
    double swapsPerSecond;
};

TEST(AutoplayOptions, GamesAndSwapRateAreCheckedAndTaken) {
    // The bare --autoplay row pins the defaults, 1 game and 2 swaps per second. Other rows sit on
    // either side of a limit: 1000000 games pass and 1000001 do not.
    const OptionCase cases[] = {
        {{"--autoplay"}, true, 1, 2},
        {{"--autoplay", "--games", "40", "--swaps-per-second", "5.5"}, true, 40, 5.5},
        {{"--autoplay", "--games=1000000", "--swaps-per-second=0.1"}, true, 1000000, 0.1},
        {{"--games", "0"}, false, 0, 0},
        {{"--games", "2.5"}, false, 0, 0},
        {{"--games", "1000001"}, false, 0, 0},
        {{"--games", "ten"}, false, 0, 0},
        {{"--games"}, false, 0, 0},
        {{"--swaps-per-second", "0"}, false, 0, 0},
        {{"--swaps-per-second", "31"}, false, 0, 0},
        {{"--swaps-per-second", "nan"}, false, 0, 0},
        {{"--autoplay=yes"}, false, 0, 0},
    };
    for (const OptionCase& c : cases) {
        std::vector<const char*> argv = {"zimble"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Fresh for each row, so a value left by an earlier row cannot satisfy a later one.
        RunnerOptions o;
        std::string error;
        OptionsResult r = parseRunnerOptions(int(argv.size()), argv.data(), o, error);
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        if (!c.ok) {
            EXPECT_EQ(r, OptionsResult::Error) << line;
            EXPECT_FALSE(error.empty()) << line;
            continue;
        }
        // A refusal here ends the whole test, leaving later rows unrun; the parser's own message
        // is printed.
        ASSERT_EQ(r, OptionsResult::Run) << line << error;
        // Holds because each accepted row passes --autoplay.
        EXPECT_TRUE(o.autoplay) << line;
        EXPECT_EQ(o.games, c.games) << line;
        EXPECT_DOUBLE_EQ(o.swapsPerSecond, c.swapsPerSecond) << line;
    }
}

}  // namespace
