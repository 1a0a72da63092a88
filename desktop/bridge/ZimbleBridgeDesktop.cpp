// The platform bridge on Linux: every call is recorded for the runner's dump, and the few
// that answer do so from the runner's options.
#include <json/value.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "desktop/bridge/desktop_bridge.h"
#include "desktop/runner_options.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/language.h"
#include "engine/platform/platform_calls.h"
#include "jni/ZimbleJni.h"

extern char** environ;

namespace {

const char* const kDeviceIdFile = "device_id";

std::mutex& openerMutex() {
    static std::mutex m;
    return m;
}

std::string& opener() {
    static std::string program = "xdg-open";
    return program;
}

void record(const char* name, Json::Value args = Json::Value(Json::arrayValue)) {
    eng::recordPlatformCall(name, args);
}

Json::Value args(std::initializer_list<Json::Value> values) {
    Json::Value list(Json::arrayValue);
    for (const Json::Value& v : values) list.append(v);
    return list;
}

bool isDeviceId(const std::string& id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'a' && c <= 'f');
           });
}

// 128 random bits as 32 hex digits: identifies this installation, not the machine.
std::string newDeviceId() {
    std::random_device source;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
        id += part;
    }
    return id;
}

// Runs `program url` without a shell; a thread reaps it so no zombie is left.
void spawnOpener(const std::string& program, const std::string& url) {
    std::string arg0 = program, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        eng::logWarning("openURLJNI: cannot run %s: %s", program.c_str(), std::strerror(rc));
        return;
    }
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

// `text` for a log line: printable ASCII as it is, every other byte (and the backslash) as an
// escape, so that a link can never start a line of its own or hide what follows it.
std::string escapedForLog(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

void setDesktopLinkOpener(const std::string& program) {
    std::lock_guard lock(openerMutex());
    opener() = program;
}

bool isOpenableLink(const std::string& url) {
    // A space or a control character has no place in a link and could make the opener read
    // it as something else; a real link carries them percent-encoded.
    if (std::any_of(url.begin(), url.end(),
                    [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) {
        return false;
    }
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        const size_t n = std::strlen(scheme);
        if (lower.size() > n && lower.compare(0, n, scheme) == 0) return true;
    }
    return false;
}

extern "C" {

bool isSignedInGoogle() {
    record("isSignedInGoogle");
    return runnerOptions().signedIn;
}

void showFullAds(const char* placement) {
    record("showFullAds", args({placement ? placement : ""}));
}

void showLeaderboards(int board) { record("showLeaderboards", args({board})); }

void showAchievements() { record("showAchievements"); }

void updateLeaderboard(int board, int score) { record("updateLeaderboard", args({board, score})); }

void updateAchievement(int id) { record("updateAchievement", args({id})); }

void updateAchievementIncremental(int id, int steps) {
    record("updateAchievementIncremental", args({id, steps}));
}

void finish() { record("finish"); }

void showBanner() { record("showBanner"); }

std::string getDeviceID() {
    record("getDeviceID");
    const std::string dir = eng::FileUtils::shared().writablePath();
    // Without a private folder the identifier lives only as long as the process.
    if (dir.empty()) return newDeviceId();
    const std::string path = dir + kDeviceIdFile;
    std::string id;
    // A regular file of one short line; anything else is replaced.
    if (eng::FileUtils::readRegularFile(path, id, nullptr, 4096) == eng::ReadStatus::Ok) {
        id = id.substr(0, id.find('\n'));
    }
    if (isDeviceId(id)) return id;
    id = newDeviceId();
    if (!eng::FileUtils::writeFileAtomically(path, id + "\n")) {
        eng::logWarning("getDeviceID: cannot keep the device identifier in %s", path.c_str());
    }
    return id;
}

std::string getLanguage() {
    record("getLanguage");
    const std::string& language = runnerOptions().language;
    return language.empty() ? eng::currentLocaleString() : language;
}

void openURLJNI(const char* url) {
    const std::string link = url ? url : "";
    record("openURLJNI", args({link}));
    if (!isOpenableLink(link)) {
        eng::logWarning(
            "openURLJNI: not opening '%s': only http, https and mailto links without "
            "spaces or control characters",
            escapedForLog(link).c_str());
        return;
    }
    if (runnerOptions().headless) return;
    std::string program;
    {
        std::lock_guard lock(openerMutex());
        program = opener();
    }
    spawnOpener(program, link);
}

}  // extern "C"
