#include "Classes/ZimbleCommon.h"

#include <ctime>

std::string ZimbleCommon::now(const char* format) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);  // the reentrant form: the activity's thread saves too
    char buf[128];
    size_t n = std::strftime(buf, sizeof buf, format, &local);
    return std::string(buf, n);
}
