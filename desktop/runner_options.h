#pragma once

#include <cstdint>
#include <string>

// What the desktop runner was started with. The runner fills it in from the command line
// before the application launches; the game and the desktop bridge read it.
struct RunnerOptions {
    bool headless = false;
    int frameW = 0, frameH = 0;  // surface size in pixels; 0: the backend's default
    std::string writable;        // empty: the default writable directory
    bool hasSeed = false;
    uint64_t seed = 0;
    std::string language;  // e.g. "zh_TW"; empty: from the environment
    std::string logFile;
    bool verbose = false;  // every log line on stderr, not only warnings
    std::string script;
    bool signedIn = false;  // what the desktop bridge reports as the sign-in state
    std::string resources;  // resource root
    bool demo = false;      // show the engine's demonstration scene, not the game
    bool autoplay = false;  // the playing bot plays `games` games
    int games = 1;
    double swapsPerSecond = 2;
    // The ranking service that finished games post their scores to; empty: the build's.
    std::string rankingUrl;
};

// The options of this run (defaults until the runner has parsed its command line).
const RunnerOptions& runnerOptions();
// Replaces them (the runner's entry point, and tests).
void setRunnerOptions(const RunnerOptions& options);

enum class OptionsResult { Run, Help, Error };

// Parses the command line into `out`. On Error, `error` says what was wrong.
OptionsResult parseRunnerOptions(int argc, const char* const* argv, RunnerOptions& out,
                                 std::string& error);
// The --help text.
std::string runnerUsage();
