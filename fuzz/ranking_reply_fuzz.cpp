// The ranking client's reply handling on any reply body (and a status and failure flag from
// the first byte): it never fails, every reply gets an outcome, and a rank it stores is saved
// in a profile that loads back whole with that rank.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Classes/ZimbleHttp.h"
#include "Classes/ZimbleUser.h"
#include "engine/files/file_utils.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const std::string dir = fuzz::scratch() + "ranking/";
    static const bool ready = [] {
        std::filesystem::create_directories(dir);
        eng::FileUtils::shared().setWritablePath(dir);
        return true;
    }();
    (void)ready;
    static const long kStatuses[] = {200, 201, 0, 404, 500, 299, 302, -1};
    const uint8_t head = size > 0 ? data[0] : 0;
    const long status = kStatuses[head & 7];
    const bool failed = (head & 8) != 0;
    std::string_view body(reinterpret_cast<const char*>(data), size);
    if (size > 0) body.remove_prefix(1);

    ZimbleHttp* http = ZimbleHttp::sharedHttp();
    ZimbleUser* user = ZimbleUser::sharedUser();
    const int ranks[] = {user->mode1Rank, user->mode2Rank, user->mode3Rank};
    http->handleReply(status, failed, failed ? "connection refused" : "", body);
    Json::Value activity = http->takeActivity();
    const Json::Value& replies = activity["replies"];
    if (!replies.isArray() || replies.size() != 1 || !replies[0]["outcome"].isString() ||
        replies[0]["outcome"].asString().empty())
        fuzz::fail("a reply without an outcome");
    const std::string outcome = replies[0]["outcome"].asString();

    const int now[] = {user->mode1Rank, user->mode2Rank, user->mode3Rank};
    bool changed = false;
    for (int i = 0; i < 3; ++i) changed |= now[i] != ranks[i];
    if (changed && (failed || outcome.rfind("mode", 0) != 0))
        fuzz::fail("a rank stored from a reply that was not taken: " + outcome);
    if (outcome.rfind("mode", 0) == 0) {
        // What was saved loads back as it is.
        ZimbleUser loaded;
        loaded.init();
        if (loaded.mode1Rank != now[0] || loaded.mode2Rank != now[1] || loaded.mode3Rank != now[2])
            fuzz::fail("the stored rank did not survive a save and a load: " + outcome);
    }
    return 0;
}
