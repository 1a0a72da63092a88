/*
 * Sends each log line to standard error, an optional file and a bounded in-memory sink. log() and
 * logWarning() format their arguments and pass the text to logLine(), which does the writing; the
 * setters change where lines go. They share one state behind one mutex.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {

// The log may be written from the HTTP worker too, so everything here is under one lock.
struct LogState {
    std::mutex mutex;
    std::vector<std::string> sink;
    FILE* file = nullptr;
    bool quiet = false;
    bool verbose = false;
};

// Built on first use, so logging already works from the constructors of other static objects.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void logLine(const std::string& line, LogLevel level) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Quiet wins over verbose: with both set, nothing goes to standard error.
    if (!s.quiet && (s.verbose || level == LogLevel::Warning))
        std::fprintf(stderr, "%s\n", line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        // Flushed per line, so the file keeps the last lines if the program crashes.
        std::fflush(s.file);
    }
    // Bounded so that a long unattended run cannot grow without limit.
    if (s.sink.size() >= 10000) s.sink.erase(s.sink.begin(), s.sink.begin() + 5000);
    // At 10000 lines the oldest 5000 go first, which leaves 5001 after this push.
    s.sink.push_back(line);
}

namespace {

void logFormatted(LogLevel level, const char* format, va_list args) {
    // Longer text is cut to 4095 bytes plus the terminator.
    char buf[4096];
    std::vsnprintf(buf, sizeof buf, format, args);
    logLine(buf, level);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(LogLevel::Info, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(LogLevel::Warning, format, args);
    va_end(args);
}

std::vector<std::string> takeLogLines() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> out;
    out.swap(s.sink);
    return out;
}

bool setLogFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    // Reported by the result only: logging here would lock the same mutex twice.
    return s.file != nullptr;
}

void setLogQuiet(bool quiet) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

void setLogVerbose(bool verbose) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.verbose = verbose;
}

}  // namespace eng
