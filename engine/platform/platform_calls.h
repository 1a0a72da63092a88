#pragma once

#include <json/value.h>

#include <string>

namespace eng {

// A record of the calls that the game made to the phone's side (adverts, leaderboards, links),
// kept so that the desktop runner can show them and tests can check them. Thread-safe.
void recordPlatformCall(const std::string& name, const Json::Value& args);
// Calls recorded since the last take, oldest first: [{"name": ..., "args": [...]}, ...].
Json::Value takePlatformCalls();

}  // namespace eng
