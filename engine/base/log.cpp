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
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void logLine(const std::string& line) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.quiet) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        std::fflush(s.file);
    }
    // Bounded so that a long unattended run cannot grow without limit.
    if (s.sink.size() >= 10000) s.sink.erase(s.sink.begin(), s.sink.begin() + 5000);
    s.sink.push_back(line);
}

void log(const char* format, ...) {
    char buf[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    logLine(buf);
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
    return s.file != nullptr;
}

void setLogQuiet(bool quiet) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

}  // namespace eng
