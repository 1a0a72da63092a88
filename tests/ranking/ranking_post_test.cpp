// What the ranking client sends: the form byte for byte as the server reads it, identifiers
// that must be encoded or that do not fit, which endpoints are used, when the summary posts and
// several posts under way at once.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/ZimbleSummary.h"
#include "engine/platform/platform_calls.h"
#include "engine/scene/scene.h"
#include "tests/ranking/ranking_fixture.h"

namespace {

using loopback::Reply;

// A well-formed answer that stores no rank, so tests about sending can get replies without
// changing the profile.
constexpr const char* kFail = R"({"status":"fail"})";

// The header names of a request, lower case.
std::set<std::string> headerNames(const std::string& headers) {
    // A set, so neither the order of the headers nor a repeated name matters to the comparison.
    std::set<std::string> names;
    std::istringstream in(headers);
    std::string line;
    while (std::getline(in, line)) {
        // For "Host: x" this keeps "Host". A line without a colon is kept whole, because find()
        // then gives npos and substr() takes everything.
        std::string name = line.substr(0, line.find(':'));
        // The cast matters because tolower() is undefined for a negative char.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // getline() strips only the "\n", so the blank line that ends the headers arrives as "\r"
        // and has to be skipped as well as a truly empty one.
        if (!name.empty() && name != "\r") names.insert(name);
    }
    return names;
}

using RankingPost = RankingTest;

// Every case is posted before any reply is awaited, and the results are then matched to the table
// by index. The test therefore also needs the server to see the posts in the order of the calls.
TEST_F(RankingPost, TheFormReachesTheServerByteForByte) {
    struct Case {
        int mode;
        int score;
        std::string deviceId;
        // The identifier, a 1 and the mode plus one are joined by encoded commas (%2C), and the
        // type is again the mode plus one: mode 1 gives "%2C1%2C2" and "type=2".
        std::string body;
    } cases[] = {
        {0, 5230, "ABC123", "did=ABC123%2C1%2C1&gameType=1&type=1&score=5230"},
        {1, 5230, "ABC123", "did=ABC123%2C1%2C2&gameType=1&type=2&score=5230"},
        {2, 7, "ABC123", "did=ABC123%2C1%2C3&gameType=1&type=3&score=7"},
        {0, -40, "ABC123", "did=ABC123%2C1%2C1&gameType=1&type=1&score=-40"},
        {1, 99999999, "0123456789abcdef0123456789abcdef",
         "did=0123456789abcdef0123456789abcdef%2C1%2C2&gameType=1&type=2&score=99999999"},
        // Unreserved characters stay; the form's own separators cannot be injected.
        {1, 1, "id-1._~", "did=id-1._~%2C1%2C2&gameType=1&type=2&score=1"},
        {1, 0, "x&score=999999&type=3",
         "did=x%26score%3D999999%26type%3D3%2C1%2C2&gameType=1&type=2&score=0"},
        {0, 5, "a=b%c d+e,\xE6\x9C\xBA",
         "did=a%3Db%25c%20d%2Be%2C%E6%9C%BA%2C1%2C1&gameType=1&type=1&score=5"},
    };
    server.setReply("/postranking", Reply{200, kFail});
    for (const Case& c : cases) {
        // The identifier is changed between posts that are still under way, so each form has to
        // carry the value that was set when its own callURL() ran.
        setTestDeviceId(c.deviceId);
        http()->callURL(c.mode, c.score);
    }
    ASSERT_TRUE(awaitReplies());

    const std::vector<loopback::Received> seen = server.received();
    ASSERT_EQ(seen.size(), std::size(cases));
    const std::vector<std::string> log = eng::takeLogLines();
    const Json::Value activity = http()->takeActivity();
    // The activity is taken once for all cases, so its requests line up with the table just as the
    // server's list does.
    ASSERT_EQ(activity["requests"].size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].body);
        EXPECT_EQ(seen[i].requestLine, "POST /postranking HTTP/1.1");
        EXPECT_EQ(seen[i].body, cases[i].body);
        // No header of our own: only what the HTTP client sends with any form.
        EXPECT_EQ(headerNames(seen[i].headers),
                  (std::set<std::string>{"host", "accept", "content-length", "content-type"}));
        EXPECT_NE(seen[i].headers.find("Content-Type: application/x-www-form-urlencoded"),
                  std::string::npos);
        // The log line carries the encoded form, the same text the server received, not the raw
        // identifier.
        EXPECT_TRUE(loggedPart(log, "POSTING SCORE " + cases[i].body));
        const Json::Value& request = activity["requests"][Json::ArrayIndex(i)];
        EXPECT_EQ(request["url"].asString(), server.url("/postranking"));
        EXPECT_EQ(request["body"].asString(), cases[i].body);
        EXPECT_EQ(request["tag"].asString(), "POST SCORE");
        EXPECT_TRUE(request["sent"].asBool());
    }
    EXPECT_EQ(activity["replies"].size(), std::size(cases));
    EXPECT_EQ(ranks(), (std::vector<int>{11, 22, 33})) << "a \"fail\" reply stores nothing";
}

// The limit applies to the encoded form, not to the raw identifier: 158 ampersands become 3 * 158
// = 474 characters, and 474 + 38 = 512 is one too many. With 157 of them and "xx" it is 471 + 2 +
// 38 = 511, which still fits.
TEST_F(RankingPost, AnIdentifierTooLongForTheFormIsNotPosted) {
    // The form around the identifier takes 38 characters of the 511.
    struct Case {
        std::string deviceId;
        bool posted;
    } cases[] = {
        {std::string(473, 'x'), true},         // 511 characters: fits
        {std::string(474, 'x'), false},        // 512: does not
        {std::string(158, '&'), false},        // short, but 474 once encoded
        {std::string(157, '&') + "xx", true},  // 511 once encoded
    };
    server.setReply("/postranking", Reply{200, kFail});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceId.size());
        setTestDeviceId(c.deviceId);
        // The server keeps its list across the cases, so each case is judged by how much the list
        // grows.
        const size_t before = server.received().size();
        // Score 0 has a single digit, which the 38 characters count on. A score of 10 would make
        // the form one character longer and move every boundary in the table.
        http()->callURL(0, 0);
        // A refused post must leave nothing outstanding, or this wait would run to its limit and
        // fail.
        ASSERT_TRUE(awaitReplies());
        const std::vector<std::string> log = eng::takeLogLines();
        const std::vector<loopback::Received> seen = server.received();
        ASSERT_EQ(seen.size(), before + (c.posted ? 1 : 0));
        EXPECT_EQ(loggedPart(log, "device identifier is too long"), !c.posted) << joined(log);
        EXPECT_EQ(loggedPart(log, "POSTING SCORE"), c.posted);
        if (c.posted) {
            EXPECT_EQ(seen.back().body.size(), 511u);
            // The last 34 characters are everything after the identifier, so this shows that a
            // form of full length still ends with its complete score field.
            EXPECT_EQ(seen.back().body.substr(seen.back().body.size() - 34),
                      "%2C1%2C1&gameType=1&type=1&score=0");
        }
        // A refused post is still listed as a request, with "sent" false. Taking the activity in
        // every round keeps the list at one entry.
        const Json::Value requests = http()->takeActivity()["requests"];
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]["sent"].asBool(), c.posted);
    }
}

// The scheme is matched in any letter case, a missing path is filled in and a query is kept.
// Refused are another scheme, a stray byte before the scheme, no scheme, no host, and a space or
// line break in the address.
TEST_F(RankingPost, OnlyHttpAndHttpsEndpointsAreUsed) {
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string endpoint;
        std::string requestLine;  // empty: refused
    } cases[] = {
        {"http://127.0.0.1:" + port + "/postranking", "POST /postranking HTTP/1.1"},
        {"HTTP://127.0.0.1:" + port + "/postranking", "POST /postranking HTTP/1.1"},
        {"http://127.0.0.1:" + port, "POST /postranking HTTP/1.1"},  // no path: the service's
        {"http://127.0.0.1:" + port + "/v2/rank?game=z", "POST /v2/rank?game=z HTTP/1.1"},
        {"ftp://127.0.0.1:" + port + "/postranking", ""},
        {"file:///etc/passwd", ""},
        {"\xC3\xA9http://127.0.0.1:" + port + "/postranking", ""},
        {"127.0.0.1:" + port + "/postranking", ""},
        {"http://", ""},
        {"http:///postranking", ""},
        {"http://127.0.0.1:" + port + "/post ranking", ""},
        {"http://127.0.0.1:" + port + "/postranking\r\nX-Evil: 1", ""},
    };
    // Only "/postranking" is given a reply here. The "/v2/rank" case is judged by its request
    // line, not by what its reply leads to.
    server.setReply("/postranking", Reply{200, kFail});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        ZimbleHttp::setEndpoint(c.endpoint);
        const size_t before = server.received().size();
        http()->callURL(1, 10);
        ASSERT_TRUE(awaitReplies());
        const std::vector<std::string> log = eng::takeLogLines();
        const std::vector<loopback::Received> seen = server.received();
        if (c.requestLine.empty()) {
            // Together with the log check below, this shows that a refused endpoint is reported
            // and never reaches the server.
            EXPECT_EQ(seen.size(), before);
            EXPECT_TRUE(loggedPart(log, "Not posting the score: the ranking endpoint"))
                << joined(log);
            EXPECT_FALSE(loggedPart(log, "POSTING SCORE"));
        } else {
            ASSERT_EQ(seen.size(), before + 1);
            EXPECT_EQ(seen.back().requestLine, c.requestLine);
        }
    }
}

// Runs the real summary scene instead of calling callURL(), so it covers when the post happens as
// well as what it holds.
TEST_F(RankingPost, TheSummaryPostsOnceAfterTheLeaderboardAndOnlyWithAnEndpoint) {
    server.setReply("/postranking", Reply{200, R"({"status":"success","type":2,"rank":5})"});
    eng::Director::shared().runWithScene(ZimbleSummary::scene(ModeBlitz, 5230, 60, 40));
    world::frames(1);
    ASSERT_TRUE(awaitReplies());
    // The identifier is asked for while the form is made, so getDeviceID() standing last shows
    // that the post follows the leaderboard update.
    EXPECT_EQ(world::platformCalls(),
              (std::vector<std::string>{"showFullAds(gamegift)", "updateLeaderboard(1, 5230)",
                                        "getDeviceID()"}));
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(1)));
    const std::vector<loopback::Received> seen = server.received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "did=ABC123%2C1%2C2&gameType=1&type=2&score=5230");
    // The reply's type 2 picks the second rank, so 22 becomes 5 and the other two stay.
    EXPECT_EQ(ranks(), (std::vector<int>{11, 5, 33}));
    // Three seconds of the summary's steps post nothing more.
    world::frames(180);
    EXPECT_EQ(server.received().size(), 1u);

    // Without an endpoint the summary sends nothing and asks for no identifier.
    ZimbleHttp::setEndpoint("");
    eng::Director::shared().replaceScene(ZimbleSummary::scene(ModeClassic, 900, 50, 10));
    world::frames(10);
    // This list holds only the second summary's calls, because the first comparison has already
    // taken the earlier ones. The missing getDeviceID() shows that the endpoint is checked before
    // the identifier is read.
    EXPECT_EQ(world::platformCalls(),
              (std::vector<std::string>{"showFullAds(gamegift)", "updateLeaderboard(0, 900)"}));
    EXPECT_EQ(http()->outstanding(), 0);
    EXPECT_EQ(server.received().size(), 1u);
}

// The ranks go from 11, 22, 33 to a second rank of 30, then a first rank of 7, then a second rank
// of 10. A later reply replaces an earlier one without comparing the two values.
TEST_F(RankingPost, SeveralPostsUnderWayAreEachHandledAndTheLastSetsTheRank) {
    server.setReplies("/postranking", {Reply{200, R"({"status":"success","type":2,"rank":30})"},
                                       Reply{200, R"({"status":"success","type":1,"rank":7})"},
                                       Reply{200, R"({"status":"success","type":2,"rank":10})"}});
    http()->callURL(1, 100);
    http()->callURL(0, 200);
    http()->callURL(1, 300);
    // Replies are handed over only while frames run, and none has run since the first call, so the
    // count is exactly 3 however quick the server is.
    EXPECT_EQ(http()->outstanding(), 3);
    ASSERT_TRUE(awaitReplies());
    EXPECT_EQ(ranks(), (std::vector<int>{7, 10, 33}));
    const Json::Value replies = http()->takeActivity()["replies"];
    ASSERT_EQ(replies.size(), 3u);
    // The outcomes are listed in the order the replies were handled, so the 30 that was later
    // overwritten can still be seen here.
    EXPECT_EQ(replies[0]["outcome"].asString(), "mode2Rank 30");
    EXPECT_EQ(replies[1]["outcome"].asString(), "mode1Rank 7");
    EXPECT_EQ(replies[2]["outcome"].asString(), "mode2Rank 10");
    int menuCalls = 0;
    for (const std::string& line : eng::takeLogLines()) {
        // The comparison adds 1 for each line that is exactly this text. The menu is told once per
        // stored rank, not once for the whole batch.
        menuCalls += line == "Calling Zimble Menu setRank";
    }
    EXPECT_EQ(menuCalls, 3);
}

}  // namespace
