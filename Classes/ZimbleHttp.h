#pragma once

#include <json/value.h>

#include <deque>
#include <string>
#include <string_view>

#include "engine/base/ref.h"

namespace eng {
class Node;
struct HttpResponse;
}  // namespace eng

// The online ranking client: posts a finished game's score to the ranking service and keeps
// the rank that the reply carries in the profile (one per mode), then asks the running screen
// to show it. Posting is fire-and-forget; the reply is handled later on the engine's thread, and
// everything here runs on that thread.
class ZimbleHttp : public eng::Ref {
  public:
    // The one client, made on the first call.
    static ZimbleHttp* sharedHttp();
    void init();

    // The service's address: the build setting until replaced (the runner's --ranking-url).
    // Empty: no score is posted. Only http and https addresses are used; one without a path
    // posts to "/postranking".
    static void setEndpoint(const std::string& url);
    static const std::string& endpoint();

    // Posts one score of `gameMode`; returns at once. Nothing is sent (a log line says why)
    // when the endpoint is not usable or the device identifier does not fit the form.
    void callURL(int gameMode, int score);
    // The completion of each post. `node` is not used.
    void onHttpRequestCompleted(eng::Node* node, const eng::HttpResponse* response);
    // The reply handling on its own: the HTTP status, whether the transfer failed (with the
    // client's error text) and the body bytes. Stores and saves the rank of a "success" reply
    // and hands it to the running screen; anything else is logged and ignored.
    void handleReply(long statusCode, bool failed, std::string_view errorText,
                     std::string_view body, std::string_view tag = kTag);

    // Posts whose reply has not been handled yet.
    int outstanding() const { return outstanding_; }
    // What happened since the last call, for the runner's dump:
    // {"requests": [{url, body, tag, sent, reason}], "replies": [{tag, status, failed, error,
    //  body, outcome}], "outstanding": n}.
    Json::Value takeActivity();

    static constexpr const char* kTag = "POST SCORE";

  private:
    ZimbleHttp() = default;
    ~ZimbleHttp() override = default;

    // Remembers one entry for the dump, keeping only the latest ones.
    void remember(std::deque<Json::Value>& list, Json::Value entry);
    // Ends a reply's handling: logs `why` when given and notes the outcome.
    void finishReply(Json::Value& record, const std::string& outcome, bool logIt);
    // Asks the running screen to show the ranks.
    void showRank();

    int outstanding_ = 0;
    std::deque<Json::Value> requests_;
    std::deque<Json::Value> replies_;
};
