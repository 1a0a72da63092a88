/*
 * Stands in for the phone bridge in the ranking tests: each bridge function only records its name
 * and arguments through one helper, and those that return something give a fixed value or the
 * identifier the test has set.
 */
#include "tests/ranking/fake_bridge.h"

#include <json/value.h>

#include "engine/platform/platform_calls.h"
#include "jni/ZimbleJni.h"

namespace {

// A function-local static is built on first use, and the reference lets the setter and
// getDeviceID() share one string.
std::string& deviceId() {
    static std::string id = "ABC123";
    return id;
}

void record(const char* name, std::initializer_list<Json::Value> values = {}) {
    Json::Value args(Json::arrayValue);
    for (const Json::Value& v : values) args.append(v);
    eng::recordPlatformCall(name, args);
}

}  // namespace

void setTestDeviceId(const std::string& id) { deviceId() = id; }

extern "C" {

bool isSignedInGoogle() {
    record("isSignedInGoogle");
    return false;
}
// A null placement is recorded as empty text, since a Json::Value must not be built from a null
// character pointer.
void showFullAds(const char* placement) { record("showFullAds", {placement ? placement : ""}); }
void showLeaderboards(int board) { record("showLeaderboards", {board}); }
void showAchievements() { record("showAchievements"); }
void updateLeaderboard(int board, int score) { record("updateLeaderboard", {board, score}); }
void updateAchievement(int id) { record("updateAchievement", {id}); }
void updateAchievementIncremental(int id, int steps) {
    record("updateAchievementIncremental", {id, steps});
}
void finish() { record("finish"); }
void showBanner() { record("showBanner"); }
std::string getDeviceID() {
    record("getDeviceID");
    return deviceId();
}
std::string getLanguage() {
    record("getLanguage");
    return "en_US";
}
void openURLJNI(const char* url) { record("openURLJNI", {url ? url : ""}); }

}  // extern "C"
