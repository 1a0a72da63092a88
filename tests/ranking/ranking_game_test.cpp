// Whole headless games in the built `zimble` runner posting to a ranking server that the test
// runs on 127.0.0.1: one post after the summary, its rank in the profile and the dump, and no
// request at all without an endpoint.
#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/services/loopback_server.h"
#include "tests/support/runner_scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDeviceId = "0123456789abcdef0123456789abcdef";

class RankedGame : public runner_scratch::RunnerScratch {
  protected:
    void SetUp() override {
        RunnerScratch::SetUp();
        fs::create_directories(dir_ + "/data");
        std::ofstream(dir_ + "/data/device_id") << kDeviceId << "\n";
        server_.setReply("/postranking",
                         {200, R"({"status":"success","type":2,"rank":17})", "application/json"});
    }

    // Runs `script` (under scripts/, or a path) with `extra` options; the exit status.
    int run(const std::string& script, const std::string& extra) {
        const std::string path = script.find('/') == std::string::npos
                                     ? std::string(ZIMBLE_RANKING_SCRIPTS) + "/" + script
                                     : script;
        return runZimble(ZIMBLE_BINARY, "--seed 7 " + extra + " --script '" + path + "'");
    }

    Json::Value json(const std::string& name) const { return dump(name); }
    static bool logged(const Json::Value& state, const std::string& line) {
        return runner_scratch::logged(state, line);
    }

    loopback::Server server_;
};

TEST_F(RankedGame, PostsOnceAfterTheSummaryAndTheRankReachesTheProfile) {
    ASSERT_EQ(run("blitz_ranked.txt", "--ranking-url " + server_.url("/postranking")), 0)
        << output();

    const std::string body = std::string("did=") + kDeviceId + "%2C1%2C2&gameType=1&type=2&score=0";
    const auto seen = server_.received();
    ASSERT_EQ(seen.size(), 1u) << output();
    EXPECT_EQ(seen[0].requestLine, "POST /postranking HTTP/1.1");
    EXPECT_EQ(seen[0].body, body);

    const Json::Value summary = json("ranked_1_summary.json");
    const Json::Value reply = json("ranked_2_reply.json");
    // The post comes after the leaderboard, in the dump in which the summary appeared.
    std::string calls;
    for (const Json::Value& call : summary["platform"]) calls += call["name"].asString() + " ";
    EXPECT_NE(calls.find("updateLeaderboard getDeviceID"), std::string::npos) << calls;
    EXPECT_TRUE(logged(summary, "POSTING SCORE " + body));
    const Json::Value& requests = summary["ranking"]["requests"];
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["url"].asString(), server_.url("/postranking"));
    EXPECT_EQ(requests[0]["body"].asString(), body);
    EXPECT_EQ(requests[0]["tag"].asString(), "POST SCORE");
    EXPECT_EQ(reply["ranking"]["requests"].size(), 0u) << "each dump shows what is new";

    // The reply is handled in one of the two dumps' spans (the server may be quicker than the
    // headless clock), and only once.
    Json::Value replies(Json::arrayValue);
    for (const Json::Value* state : {&summary, &reply}) {
        for (const Json::Value& r : (*state)["ranking"]["replies"]) replies.append(r);
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["status"].asInt(), 200);
    EXPECT_FALSE(replies[0]["failed"].asBool());
    EXPECT_EQ(replies[0]["outcome"].asString(), "mode2Rank 17");
    EXPECT_EQ(reply["ranking"]["outstanding"].asInt(), 0);
    EXPECT_TRUE(logged(summary, "POST SCORE completed") || logged(reply, "POST SCORE completed"));

    const Json::Value profile = json("data/user.json");
    EXPECT_EQ(profile["mode2_rank"].asInt(), 17);
    EXPECT_EQ(profile["mode1_rank"].asInt(), 0);
}

TEST_F(RankedGame, WithoutAnEndpointNothingIsPosted) {
    ASSERT_EQ(run("blitz_ranked.txt", ""), 0) << output();
    EXPECT_TRUE(server_.received().empty());
    for (const char* name : {"ranked_1_summary.json", "ranked_2_reply.json"}) {
        const Json::Value state = json(name);
        EXPECT_EQ(state["ranking"]["requests"].size(), 0u) << name;
        EXPECT_EQ(state["ranking"]["replies"].size(), 0u) << name;
        for (const Json::Value& call : state["platform"]) {
            EXPECT_NE(call["name"].asString(), "getDeviceID") << name;
        }
    }
    EXPECT_EQ(json("data/user.json")["mode2_rank"].asInt(), 0);
}

TEST_F(RankedGame, AwaitRankingTakesOneSpanOfSeconds) {
    for (const char* line : {"await-ranking", "await-ranking 0", "await-ranking 61",
                             "await-ranking x", "await-ranking 1 2"}) {
        SCOPED_TRACE(line);
        const std::string script = dir_ + "/bad.txt";
        std::ofstream(script) << line << "\n";
        EXPECT_EQ(run(script, ""), 1) << output();
        EXPECT_NE(output().find("await-ranking takes one number of seconds"), std::string::npos)
            << output();
    }
}

}  // namespace
