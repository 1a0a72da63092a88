/*
 * Turns a printf-style call into one line, with a priority letter and the tag in front, and passes
 * it to the engine's log.
 */
#include "jni/ZimbleJniLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/base/log.h"

namespace {

char priorityLetter(int priority) {
    switch (priority) {
        case ZIMBLE_LOG_VERBOSE:
            return 'V';
        case ZIMBLE_LOG_DEBUG:
            return 'D';
        case ZIMBLE_LOG_INFO:
            return 'I';
        case ZIMBLE_LOG_WARN:
            return 'W';
        case ZIMBLE_LOG_ERROR:
            return 'E';
        default:
            return '?';
    }
}

}  // namespace

int zimbleLogPrint(int priority, const char* tag, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters, yet n is the full length, so the returned value
    // can exceed what was logged.
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string line;
    line += priorityLetter(priority);
    line += '/';
    line += tag ? tag : "";
    line += ": ";
    line += text;
    eng::logLine(line);
    return n;
}
