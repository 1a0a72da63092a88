#include "Classes/ZimbleHttp.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleRankLayer.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSettings.h"
#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/files/json_reader.h"
#include "engine/net/http_client.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"
#include "jni/ZimbleJni.h"

namespace {

ZimbleHttp* sharedInstance = nullptr;

// The dump keeps this many requests and replies between two dumps.
constexpr size_t kKeptEntries = 64;
// Replies and bodies longer than this are shortened in the log and the dump.
constexpr size_t kShownBytes = 1024;
// The form is built in a buffer of this size, as the service expects (at most 511 characters).
constexpr size_t kBodyBuffer = 512;

std::string& endpointSetting() {
    static std::string url = ZimbleSettings::kRankingUrl;
    return url;
}

// `text` with control and non-ASCII bytes written as \xNN and cut to `limit` bytes, so that a
// reply cannot garble the terminal or flood the log.
std::string printable(std::string_view text, size_t limit = kShownBytes) {
    std::string out;
    const size_t n = std::min(text.size(), limit);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > limit) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// RFC 3986: unreserved characters stay, every other byte becomes %XX.
std::string percentEncode(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The address to post to, or nothing (with `why`) when it is not an http or https URL with a
// host. An address without a path gets "/postranking".
std::optional<std::string> postAddress(const std::string& url, std::string& why) {
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            why = "it holds a blank or a control character";
            return std::nullopt;
        }
    }
    std::string lower;
    for (unsigned char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(c));
    size_t hostStart = 0;
    if (lower.rfind("http://", 0) == 0) {
        hostStart = 7;
    } else if (lower.rfind("https://", 0) == 0) {
        hostStart = 8;
    } else {
        why = "only http and https endpoints are used";
        return std::nullopt;
    }
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == hostStart || hostStart == url.size()) {
        why = "it names no host";
        return std::nullopt;
    }
    if (hostEnd == std::string::npos) return url + "/postranking";
    return url;
}

// Parses a reply with the game's one guarded reader: a parse error, or too deep a text, both
// count as "not JSON".
bool parseReply(std::string_view text, Json::Value& root) {
    if (eng::parseJson(text, root)) return true;
    root = Json::Value();
    return false;
}

// A member read the way jsoncpp's asInt() reads it (null 0, booleans 0 or 1, reals cut toward
// zero), but only where that neither throws nor overflows: text, arrays, objects and numbers
// outside the int range give nothing.
std::optional<int> readInt(const Json::Value& v) {
    switch (v.type()) {
        case Json::nullValue:
            return 0;
        case Json::booleanValue:
            return v.asBool() ? 1 : 0;
        case Json::intValue:
        case Json::uintValue:
            if (v.isInt()) return v.asInt();
            return std::nullopt;
        case Json::realValue: {
            const double d = v.asDouble();
            if (std::isfinite(d) && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

ZimbleHttp* ZimbleHttp::sharedHttp() {
    if (!sharedInstance) {
        sharedInstance = new ZimbleHttp();
        sharedInstance->init();
    }
    return sharedInstance;
}

void ZimbleHttp::init() {}

void ZimbleHttp::setEndpoint(const std::string& url) {
    endpointSetting() = url;
    std::string why;
    if (!url.empty() && !postAddress(url, why))
        eng::logWarning("Ranking endpoint '%s' is not used: %s", printable(url).c_str(),
                        why.c_str());
}

const std::string& ZimbleHttp::endpoint() { return endpointSetting(); }

void ZimbleHttp::callURL(int gameMode, int score) {
    Json::Value record(Json::objectValue);
    record["tag"] = kTag;
    record["url"] = printable(endpoint());
    record["sent"] = false;

    std::string why;
    std::optional<std::string> url = postAddress(endpoint(), why);
    if (!url) {
        eng::logWarning("Not posting the score: the ranking endpoint '%s' is refused: %s",
                        printable(endpoint()).c_str(), why.c_str());
        record["reason"] = why;
        remember(requests_, record);
        return;
    }
    record["url"] = *url;

    char body[kBodyBuffer] = {0};
    const std::string did = percentEncode(getDeviceID());
    const long long type = static_cast<long long>(gameMode) + 1;  // no overflow for any mode
    const int length =
        std::snprintf(body, sizeof body, "did=%s%%2C%d%%2C%lld&gameType=%d&type=%lld&score=%d",
                      did.c_str(), 1, type, 1, type, score);
    if (length < 0 || static_cast<size_t>(length) >= sizeof body) {
        eng::logWarning(
            "Not posting the score: the device identifier is too long for the form (%zu "
            "characters encoded)",
            did.size());
        record["reason"] = "the device identifier is too long";
        remember(requests_, record);
        return;
    }

    eng::HttpRequest request;
    request.url = *url;
    request.type = eng::HttpRequest::Post;
    request.body.assign(body, static_cast<size_t>(length));
    request.tag = kTag;
    request.onComplete = [this](const eng::HttpResponse& response) {
        onHttpRequestCompleted(nullptr, &response);
    };
    eng::log("POSTING SCORE %s", body);
    record["body"] = request.body;
    record["sent"] = true;
    remember(requests_, record);
    ++outstanding_;
    eng::HttpClient::shared().send(std::move(request));
}

void ZimbleHttp::onHttpRequestCompleted(eng::Node*, const eng::HttpResponse* response) {
    if (!response) return;
    if (outstanding_ > 0) --outstanding_;
    handleReply(response->statusCode, !response->succeeded, response->errorBuffer, response->body,
                response->tag);
}

void ZimbleHttp::handleReply(long statusCode, bool failed, std::string_view errorText,
                             std::string_view body, std::string_view tag) {
    Json::Value record(Json::objectValue);
    record["tag"] = std::string(tag);
    record["status"] = Json::Int64(statusCode);
    record["failed"] = failed;
    record["error"] = printable(errorText);
    record["body"] = printable(body);

    if (!tag.empty()) eng::log("%s completed", printable(tag).c_str());
    eng::log("response code: %ld", statusCode);
    // The client counts a status outside 2xx as a failure: a rank in an error page is not
    // trusted.
    if (failed) {
        eng::logWarning("response failed");
        eng::logWarning("error buffer: %s", printable(errorText).c_str());
        finishReply(record, "failed", false);
        return;
    }
    eng::log("===");
    eng::logLine(printable(body));

    Json::Value parsed;
    if (!parseReply(body, parsed)) {
        ENG_ASSERT(false, "Json::Reader Parse error!");
        finishReply(record, "not JSON", false);
        return;
    }
    const Json::Value& root = parsed;  // const: reading a member adds none
    if (!root.isObject()) {
        finishReply(record, "ignored: the reply is not a JSON object", true);
        return;
    }
    const Json::Value& status = root["status"];
    if (status.isNull()) {
        finishReply(record, "no status", false);
        return;
    }
    if (!status.isString()) {
        finishReply(record, "ignored: \"status\" is not text", true);
        return;
    }
    if (status.asString() != "success") {
        finishReply(record, "status " + printable(status.asString()), false);
        return;
    }
    const std::optional<int> typeValue = readInt(root["type"]);
    if (!typeValue) {
        finishReply(record, "ignored: \"type\" is not a whole number in range", true);
        return;
    }
    const std::optional<int> rank = readInt(root["rank"]);
    if (!rank) {
        finishReply(record, "ignored: \"rank\" is not a whole number in range", true);
        return;
    }
    // The profile keeps no negative rank (it loads one as 0), so a place below zero would
    // change at the next start: such a reply is not taken.
    if (*rank < 0) {
        finishReply(record, "ignored: \"rank\" is negative", true);
        return;
    }

    const int type = *typeValue == 2 ? 2 : *typeValue == 3 ? 3 : 1;
    ZimbleUser* user = ZimbleUser::sharedUser();
    int& stored = type == 2 ? user->mode2Rank : type == 3 ? user->mode3Rank : user->mode1Rank;
    stored = *rank;
    user->writeFile();
    finishReply(record, "mode" + std::to_string(type) + "Rank " + std::to_string(*rank), false);
    showRank();
}

void ZimbleHttp::finishReply(Json::Value& record, const std::string& outcome, bool logIt) {
    if (logIt) eng::log("Ranking reply %s", outcome.c_str());
    record["outcome"] = outcome;
    remember(replies_, record);
}

void ZimbleHttp::showRank() {
    eng::Scene* scene = eng::Director::shared().runningScene();
    eng::Node* child = scene ? scene->getChildByTag(0) : nullptr;
    auto* layer = dynamic_cast<ZimbleRankLayer*>(child);
    if (!layer) {
        eng::logWarning("Cannot find ZimbleRankLayer. Stopping setRank");
        return;
    }
    if (auto* menu = dynamic_cast<ZimbleMenu*>(layer)) {
        menu->setRank();
    } else if (auto* game = dynamic_cast<ZimbleScene*>(layer)) {
        game->setRank();
    }
}

void ZimbleHttp::remember(std::deque<Json::Value>& list, Json::Value entry) {
    list.push_back(std::move(entry));
    while (list.size() > kKeptEntries) list.pop_front();
}

Json::Value ZimbleHttp::takeActivity() {
    Json::Value out(Json::objectValue);
    Json::Value requests(Json::arrayValue), replies(Json::arrayValue);
    for (Json::Value& r : requests_) requests.append(std::move(r));
    for (Json::Value& r : replies_) replies.append(std::move(r));
    requests_.clear();
    replies_.clear();
    out["requests"] = requests;
    out["replies"] = replies;
    out["outstanding"] = outstanding_;
    return out;
}
