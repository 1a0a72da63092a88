// zimble: the game on Linux, in a window or headless, optionally driven by a script.
#include <cstdio>

#include "desktop/app_factory.h"
#include "desktop/runner.h"
#include "desktop/runner_options.h"

int main(int argc, char** argv) {
    RunnerOptions options;
    std::string error;
    switch (parseRunnerOptions(argc, argv, options, error)) {
        case OptionsResult::Help:
            std::fputs(runnerUsage().c_str(), stdout);
            return 0;
        case OptionsResult::Error:
            std::fprintf(stderr, "zimble: %s\nTry 'zimble --help'.\n", error.c_str());
            return 2;
        case OptionsResult::Run:
            break;
    }
#if ZIMBLE_HAVE_GAME
    if (!options.demo) return runZimble(options, createGameApplication);
#endif
    return runZimble(options, createDemoApplication);
}
