#pragma once

// The phone's log in the shape of the Android log's print call: a priority, a tag and a
// printf-style message. On these machines the line goes to the engine's log as "D/Tag: text".
enum ZimbleLogPriority {
    ZIMBLE_LOG_VERBOSE = 2,
    ZIMBLE_LOG_DEBUG = 3,
    ZIMBLE_LOG_INFO = 4,
    ZIMBLE_LOG_WARN = 5,
    ZIMBLE_LOG_ERROR = 6,
};

int zimbleLogPrint(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
