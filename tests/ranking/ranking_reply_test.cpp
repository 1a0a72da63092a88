// What the ranking client does with what comes back: replies from the server as a table, a
// refused connection and a server slower than the time-out, and which screen is asked to show
// the rank.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSummary.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "tests/ranking/ranking_fixture.h"

namespace {

using loopback::Reply;

// These two must be the complete log lines: the table test looks for a part of a line, but the
// dispatch test compares whole lines.
constexpr const char* kMenuSetRank = "Calling Zimble Menu setRank";
constexpr const char* kNoRankLayer = "Cannot find ZimbleRankLayer. Stopping setRank";

// A parse error marks the test as failed but does not stop it, so the caller goes on with whatever
// root holds by then.
Json::Value parsed(const std::string& text) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    return root;
}

using RankingReply = RankingTest;

// Type 2 sets the second rank and type 3 the third; any other number, true or a missing type sets
// the first. A missing rank counts as 0 and a real one loses its fraction, so 17.9 is stored as
// 17. Text, arrays and numbers outside int, such as 4294967295, are refused, and then neither the
// ranks nor the file change.
TEST_F(RankingReply, RepliesFromTheServer) {
    struct Case {
        std::string name;
        Reply reply;
        std::vector<int> ranks;  // modes 0, 1, 2 afterwards (11, 22, 33 before)
        std::string logged;      // a line (part) that must be logged; empty: none in particular
    } cases[] = {
        {"success",
         {200, R"({"status":"success","type":2,"rank":17})"},
         {11, 17, 33},
         kMenuSetRank},
        {"unknown type", {200, R"({"status":"success","type":9,"rank":4})"}, {4, 22, 33}, ""},
        {"type 3", {200, R"({"rank":8,"type":3,"status":"success"})"}, {11, 22, 8}, ""},
        {"no type", {200, R"({"status":"success","rank":6})"}, {6, 22, 33}, ""},
        {"no rank", {200, R"({"status":"success","type":2})"}, {11, 0, 33}, ""},
        {"other members",
         {200, R"({"status":"success","type":1,"rank":2,"x":[1,{}]})"},
         {2, 22, 33},
         ""},
        {"201 is a success", {201, R"({"status":"success","type":2,"rank":3})"}, {11, 3, 33}, ""},
        {"real rank is cut",
         {200, R"({"status":"success","type":2,"rank":17.9})"},
         {11, 17, 33},
         ""},
        {"real type", {200, R"({"status":"success","type":2.0,"rank":5})"}, {11, 5, 33}, ""},
        {"boolean type", {200, R"({"status":"success","type":true,"rank":5})"}, {5, 22, 33}, ""},
        {"status fail", {200, R"({"status":"fail","type":2,"rank":1})"}, {11, 22, 33}, ""},
        {"status case", {200, R"({"status":"Success","type":2,"rank":1})"}, {11, 22, 33}, ""},
        {"no status", {200, R"({"type":2,"rank":5})"}, {11, 22, 33}, ""},
        {"null status", {200, R"({"status":null,"type":2,"rank":5})"}, {11, 22, 33}, ""},
        {"not JSON", {200, "<html>busy</html>"}, {11, 22, 33}, "Json::Reader Parse error!"},
        {"empty body", {200, ""}, {11, 22, 33}, "Json::Reader Parse error!"},
        {"too deep", {200, std::string(100000, '[')}, {11, 22, 33}, "Json::Reader Parse error!"},
        {"HTTP 500",
         {500, R"({"status":"success","type":2,"rank":17})"},
         {11, 22, 33},
         "error buffer: HTTP 500"},
        {"array",
         {200, R"([{"status":"success","type":2,"rank":17}])"},
         {11, 22, 33},
         "not a JSON object"},
        {"number", {200, "17"}, {11, 22, 33}, "not a JSON object"},
        {"status number",
         {200, R"({"status":1,"type":2,"rank":17})"},
         {11, 22, 33},
         "\"status\" is not text"},
        {"status object",
         {200, R"({"status":{"a":1},"type":2,"rank":17})"},
         {11, 22, 33},
         "\"status\" is not text"},
        {"rank text",
         {200, R"({"status":"success","type":2,"rank":"17"})"},
         {11, 22, 33},
         "\"rank\" is not a whole number"},
        {"rank huge",
         {200, R"({"status":"success","type":2,"rank":1e12})"},
         {11, 22, 33},
         "\"rank\" is not a whole number"},
        {"rank above int",
         {200, R"({"status":"success","type":2,"rank":4294967295})"},
         {11, 22, 33},
         "\"rank\" is not a whole number"},
        {"rank array",
         {200, R"({"status":"success","type":2,"rank":[17]})"},
         {11, 22, 33},
         "\"rank\" is not a whole number"},
        {"type text",
         {200, R"({"status":"success","type":"2","rank":17})"},
         {11, 22, 33},
         "\"type\" is not a whole number"},
        {"type huge",
         {200, R"({"status":"success","type":-3000000000,"rank":17})"},
         {11, 22, 33},
         "\"type\" is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the starting ranks to memory and to the file, so a case does not inherit what the
        // one before it stored.
        storeRanks(11, 22, 33);
        // Read after the ranks are saved, so an unchanged text later means that this reply caused
        // no different content to be written.
        const std::string before = profileText();
        // Drops earlier lines; otherwise a menu call logged by the previous case could satisfy
        // this one.
        eng::takeLogLines();
        server.setReply("/postranking", c.reply);
        // Each case posts mode 1, yet the "type 3" case changes the third rank: the type in the
        // reply decides, not the mode that was posted.
        http()->callURL(1, 100);
        ASSERT_TRUE(awaitReplies());
        const std::vector<std::string> log = eng::takeLogLines();

        EXPECT_EQ(ranks(), c.ranks) << joined(log);
        // Whether a rank was stored is worked out from the expected ranks. A new success case must
        // therefore change at least one of them, or the test would expect no save and no call to
        // the menu.
        const bool stored = c.ranks != std::vector<int>{11, 22, 33};
        if (stored) {
            // The file is parsed again because the ranks in memory do not show that the profile
            // was saved.
            const Json::Value saved = parsed(profileText());
            EXPECT_EQ(saved["mode1_rank"].asInt(), c.ranks[0]);
            EXPECT_EQ(saved["mode2_rank"].asInt(), c.ranks[1]);
            EXPECT_EQ(saved["mode3_rank"].asInt(), c.ranks[2]);
        } else {
            EXPECT_EQ(profileText(), before) << "the profile is not saved";
        }
        // The menu is told exactly when a rank was stored.
        EXPECT_EQ(loggedPart(log, kMenuSetRank), stored) << joined(log);
        if (!c.logged.empty()) {
            EXPECT_TRUE(loggedPart(log, c.logged)) << joined(log);
        }
        // Expected for refused replies and for HTTP 500 too: "completed" means that an answer came
        // back, not that it was accepted.
        EXPECT_TRUE(loggedPart(log, "POST SCORE completed"));
        // The code logged is the server's own, so the 201 case looks for "response code: 201".
        EXPECT_TRUE(loggedPart(log, "response code: " + std::to_string(c.reply.status)));
    }
}

// In both cases no answer arrives at all, unlike the HTTP 500 case above, where the server did
// reply.
TEST_F(RankingReply, TransportFailuresStoreNothing) {
    // With one second allowed and a reply that is held back for five, the read time-out comes
    // first, well inside the ten seconds of the wait below. SetUp() puts both values back to 2 for
    // the next test of this fixture.
    eng::HttpClient::shared().setTimeoutForConnect(1);
    eng::HttpClient::shared().setTimeoutForRead(1);
    server.setReply("/slow", Reply{200, R"({"status":"success","type":2,"rank":1})",
                                   "application/json", std::chrono::seconds(5)});
    struct Case {
        std::string name;
        std::string endpoint;
        // The first letter is left out so that the match does not depend on whether the message
        // starts with a capital.
        std::string errorPart;
    } cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(loopback::closedPort()) + "/postranking",
         "onnect"},
        {"slower than the time-out", server.url("/slow"), "imed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = profileText();
        ZimbleHttp::setEndpoint(c.endpoint);
        http()->callURL(1, 100);
        // A failed transfer must also be counted as handled, or the number outstanding would never
        // fall to zero.
        ASSERT_TRUE(awaitReplies(std::chrono::seconds(10)));
        const std::vector<std::string> log = eng::takeLogLines();
        EXPECT_TRUE(loggedPart(log, "response failed")) << joined(log);
        EXPECT_TRUE(loggedPart(log, "error buffer: ")) << joined(log);
        EXPECT_FALSE(loggedPart(log, kMenuSetRank));
        EXPECT_EQ(ranks(), (std::vector<int>{11, 22, 33}));
        EXPECT_EQ(profileText(), before);

        // Taking the activity in each round leaves exactly one reply to look at, the one from this
        // case.
        const Json::Value replies = http()->takeActivity()["replies"];
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0]["tag"].asString(), "POST SCORE");
        EXPECT_TRUE(replies[0]["failed"].asBool());
        // No response was received, so there is no HTTP status and 0 is reported.
        EXPECT_EQ(replies[0]["status"].asInt(), 0);
        EXPECT_NE(replies[0]["error"].asString().find(c.errorPart), std::string::npos)
            << replies[0]["error"].asString();
        EXPECT_EQ(replies[0]["outcome"].asString(), "failed");
    }
}

// Which screen is asked to show a stored rank, by the running scene's child with tag 0. The
// reply goes straight to the handler: no transfer is needed for this.
TEST(RankingDispatch, TheRunningScreenDecidesWhoShowsTheRank) {
    struct Case {
        std::string name;
        // A function and not a finished scene, so that each scene is built after world::reset()
        // and with the story already marked as watched.
        std::function<eng::RefPtr<eng::Scene>()> scene;  // null: nothing runs
        bool menuCalled;
        bool noLayerLogged;
    } cases[] = {
        {"menu", [] { return ZimbleMenu::scene(); }, true, false},
        {"game", [] { return ZimbleScene::sceneWithGameMode(ModeClassic); }, false, false},
        {"other rank layer", [] { return ZimbleSummary::scene(ModeBlitz, 10, 5, 3); }, false,
         false},
        {"no rank layer",
         [] {
             auto scene = eng::Scene::create();
             // This node carries tag 0 but is no rank layer. The tag alone is not enough, so the
             // case ends like a scene without children.
             scene->addChild(eng::Node::create().get(), 0, 0);
             return scene;
         },
         false, true},
        {"empty scene", [] { return eng::Scene::create(); }, false, true},
        {"no scene", nullptr, false, true},
    };
    ZimbleHttp::setEndpoint("");  // the summary would post otherwise
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::reset();
        ZimbleUser::sharedUser()->watchedStory = true;  // no story over the menu
        // Without a scene function the world stays as the reset left it, which is the case where
        // nothing runs.
        if (c.scene) {
            eng::Director::shared().runWithScene(c.scene());
            world::frames(1);
        }
        // Cleared after the scene has been built, so the 17 checked below can only come from the
        // reply.
        ZimbleUser::sharedUser()->mode2Rank = 0;
        // Building the scene and running a frame may log lines of their own; only those of the
        // reply are to be judged.
        eng::takeLogLines();
        ZimbleHttp::sharedHttp()->handleReply(200, false, "",
                                              R"({"status":"success","type":2,"rank":17})");
        const std::vector<std::string> log = eng::takeLogLines();
        // Compares whole lines, so a longer line that merely contains the text does not count.
        auto logged = [&](const std::string& line) {
            return std::find(log.begin(), log.end(), line) != log.end();
        };
        EXPECT_EQ(ZimbleUser::sharedUser()->mode2Rank, 17) << "stored whoever shows it";
        EXPECT_EQ(logged(kMenuSetRank), c.menuCalled);
        EXPECT_EQ(logged(kNoRankLayer), c.noLayerLogged);
        eng::Scene* running = eng::Director::shared().runningScene();
        // The running scene is null in the last case, so it is tested before the child is looked
        // up. The cast gives null for every other screen, and the label checks then apply to the
        // menu alone.
        auto* menu = running ? dynamic_cast<ZimbleMenu*>(running->getChildByTag(0)) : nullptr;
        if (menu) {
            ASSERT_NE(menu->blitzRankLabel, nullptr) << "the rank that arrived gets its label";
            EXPECT_EQ(menu->blitzRankLabel->string(), ZimbleMenu::rankText(17));
        }
        // The classic label is compared only if it exists. The reply was for the second rank, so
        // this one must still show the user's own first rank.
        if (menu && menu->classicRankLabel) {
            EXPECT_EQ(menu->classicRankLabel->string(),
                      ZimbleMenu::rankText(ZimbleUser::sharedUser()->mode1Rank));
        }
    }
    // Leaves no scene running and no recorded reply behind for the tests that follow.
    world::reset();
    ZimbleHttp::sharedHttp()->takeActivity();
}

}  // namespace
