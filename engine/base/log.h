#pragma once

#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning };

// The engine's printf-style log. Every line goes into an in-memory sink that tests and the
// runner's dump read, and to the file set with setLogFile; standard error gets warnings
// only, unless setLogVerbose(true), so that a player's terminal stays quiet.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Same, for something that went wrong (bad data, a missing file, a failed call).
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Same, for a ready-made line.
void logLine(const std::string& line, LogLevel level = LogLevel::Info);
// Lines logged since the last call (oldest first); empties the sink.
std::vector<std::string> takeLogLines();
// Also writes every line to `path` (appending); empty path: stderr only. False if it can't open.
bool setLogFile(const std::string& path);
// Silences stderr (the sink and the log file still get every line); tests use it.
void setLogQuiet(bool quiet);
// Also sends informational lines to stderr.
void setLogVerbose(bool verbose);

}  // namespace eng

// An assertion that only logs: the program goes on.
#define ENG_ASSERT(cond, msg)                                                                   \
    do {                                                                                        \
        if (!(cond)) ::eng::logWarning("Assert failed: %s (%s:%d)", (msg), __FILE__, __LINE__); \
    } while (0)
