/*
 * Keeps a process-wide list of platform calls as JSON, one object with name and args per call,
 * oldest first. takePlatformCalls() hands the list over and leaves it empty, under the mutex that
 * recording uses.
 */
#include "engine/platform/platform_calls.h"

#include <mutex>

namespace eng {
namespace {

std::mutex& callsMutex() {
    static std::mutex m;
    return m;
}

Json::Value& calls() {
    static Json::Value list(Json::arrayValue);
    return list;
}

}  // namespace

void recordPlatformCall(const std::string& name, const Json::Value& args) {
    Json::Value entry(Json::objectValue);
    entry["name"] = name;
    entry["args"] = args.isNull() ? Json::Value(Json::arrayValue) : args;
    std::lock_guard lock(callsMutex());
    // With 10000 entries held, the next call drops them all and becomes the only one.
    if (calls().size() >= 10000) calls().clear();  // an unattended run must not grow forever
    calls().append(entry);
}

Json::Value takePlatformCalls() {
    std::lock_guard lock(callsMutex());
    Json::Value out(Json::arrayValue);
    out.swap(calls());
    return out;
}

}  // namespace eng
