// The playing bot and what it knows of the board, in the real game on a headless backend:
// the swaps it calls legal are the ones the game accepts, the at-rest checks catch a damaged
// board, and the bot stops at the first fault with its seed and frame.
#include "desktop/autoplay.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Classes/GameApplication.h"
#include "Classes/ZimbleCoor.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleHttp.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleUser.h"
#include "desktop/autoplay_board.h"
#include "desktop/runner_options.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"

namespace {

// A dead board (no line, no swap makes one), and the same with (2, 1) made a 3.
const char* const kDead =
    "3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3/5,1,2,3,4,5,1,2/"
    "4,5,1,2,3,4,5,1/3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3";
const char* const kOneMove =
    "3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3/5,1,2,3,4,5,1,2/"
    "4,5,1,2,3,4,5,1/3,4,5,1,2,3,4,5/2,3,3,5,1,2,3,4/1,2,3,4,5,1,2,3";

// The game, launched on a headless backend as the runner launches it, with a scratch profile.
class BotWorld : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        eng::setLogQuiet(true);
        char tmpl[] = "/tmp/zimble-autoplay-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        scratch_ = tmpl;
        eng::FileUtils::shared().setWritablePath(scratch_ + "/");
        eng::FileUtils::shared().setResourceRoot(ZIMBLE_RESOURCE_DIR);
        ZimbleRandom::seed(9);
        eng::BackendOptions o;
        o.headless = true;
        o.frameWidth = 160;
        o.frameHeight = 256;
        backend_ = eng::Backend::create(o).release();
        ASSERT_TRUE(backend_->open());
        app_ = new GameApplication();
        ASSERT_TRUE(backend_->launch());
        backend_->stepFrame();
    }
    static void TearDownTestSuite() {
        backend_->close();
        eng::Director::shared().end();
        eng::Director::shared().mainLoop(0);
        delete app_;
        delete backend_;
        std::filesystem::remove_all(scratch_);
    }

    static ZimbleScene* game() {
        eng::Scene* scene = eng::Director::shared().runningScene();
        return scene ? dynamic_cast<ZimbleScene*>(scene->getChildByTag(0)) : nullptr;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) backend_->stepFrame();
    }
    // A new Classic game at rest on `rows`, taking touches.
    static ZimbleScene* gameOn(const std::string& rows) {
        eng::Director::shared().replaceScene(ZimbleScene::sceneWithGameMode(ModeClassic).get());
        frames(2);
        ZimbleScene* g = game();
        EXPECT_NE(g, nullptr);
        if (!g) return nullptr;
        for (int i = 0; i < 600 && (g->frozen || !g->allReady()); ++i) frames(1);
        std::string error;
        EXPECT_TRUE(g->setBoard(rows, &error)) << error;
        return g;
    }
    static void dragSwap(ZimbleScene* g, const autoplay::Swap& s) {
        const int dc[4] = {0, 1, 0, -1}, dr[4] = {1, 0, -1, 0};
        eng::Vec2 from = autoplay::cellCentre(g, s.c, s.r);
        eng::Vec2 to = autoplay::cellCentre(g, s.c + dc[s.direction], s.r + dr[s.direction]);
        backend_->touchDown(from);
        frames(1);
        backend_->touchMove(from + (to - from) * 0.8f);
        frames(1);
        backend_->touchUp(from + (to - from) * 0.8f);
        frames(1);
    }

    static std::string scratch_;
    static eng::Backend* backend_;
    static eng::Application* app_;
};

std::string BotWorld::scratch_;
eng::Backend* BotWorld::backend_ = nullptr;
eng::Application* BotWorld::app_ = nullptr;

TEST_F(BotWorld, LegalSwapsAreExactlyTheOnesTheGameKeeps) {
    ZimbleScene* g = gameOn(kDead);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(autoplay::legalSwaps(g).empty());
    EXPECT_EQ(autoplay::anySwaps(g).size(), 112u);  // 2 x 7 x 8 neighbouring pairs

    g = gameOn(kOneMove);
    ASSERT_NE(g, nullptr);
    std::vector<autoplay::Swap> legal = autoplay::legalSwaps(g);
    ASSERT_FALSE(legal.empty());
    // Each legal swap, played by touch, is kept by the game: it clears a line and scores.
    // A swap not called legal is sent back: nothing cleared, the board as it was.
    for (const autoplay::Swap& s : legal) {
        g = gameOn(kOneMove);
        dragSwap(g, s);
        frames(120);
        EXPECT_GT(g->clearedCount, 0) << "swap at (" << s.c << ", " << s.r << ")";
        EXPECT_GT(g->score, 0) << "swap at (" << s.c << ", " << s.r << ")";
    }
    g = gameOn(kOneMove);
    const int kind = g->heads[7][7]->type;
    dragSwap(g, {7, 6, 0});  // (7, 6) with (7, 7): no line
    frames(120);
    EXPECT_EQ(g->clearedCount, 0);
    EXPECT_EQ(g->heads[7][7]->type, kind);
    EXPECT_EQ(autoplay::restFaults(g, true), "");
}

struct Damage {
    const char* name;
    std::function<void(ZimbleScene*)> apply, undo;
    const char* expected;
};

TEST_F(BotWorld, RestChecksNameEachKindOfDamage) {
    ZimbleScene* g = gameOn(kDead);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(autoplay::restFaults(g, true), "");
    const eng::Vec2 home = autoplay::cellCentre(g, 3, 4);
    ZimbleHead* const keep55 = g->heads[5][5];
    const Damage damages[] = {
        {"resting away from home",
         [&](ZimbleScene* s) { s->heads[3][4]->setPosition(home + eng::Vec2(7, 0)); },
         [&](ZimbleScene* s) { s->heads[3][4]->setPosition(home); }, "(3, 4) at rest stands at"},
        {"a home elsewhere",
         [&](ZimbleScene* s) { s->heads[3][4]->homePosition = home + eng::Vec2(0, 40); },
         [&](ZimbleScene* s) { s->heads[3][4]->homePosition = home; }, "(3, 4) has a home away"},
        {"still moving", [](ZimbleScene* s) { s->heads[3][4]->moveState = 2; },
         [](ZimbleScene* s) { s->heads[3][4]->moveState = 0; }, "(3, 4) is not at rest"},
        {"two cells swapped without their pieces knowing",
         [](ZimbleScene* s) { std::swap(s->heads[0][0], s->heads[1][0]); },
         [](ZimbleScene* s) { std::swap(s->heads[0][0], s->heads[1][0]); },
         "(0, 0) holds a piece that thinks it is elsewhere"},
        {"an empty cell", [](ZimbleScene* s) { s->heads[5][5] = nullptr; },
         [&](ZimbleScene* s) { s->heads[5][5] = keep55; }, "(5, 5) is empty"},
    };
    for (const Damage& d : damages) {
        d.apply(g);
        EXPECT_NE(autoplay::restFaults(g, false).find(d.expected), std::string::npos) << d.name;
        d.undo(g);
        EXPECT_EQ(autoplay::restFaults(g, true), "") << "after undoing " << d.name;
    }
}

TEST_F(BotWorld, TheBotStopsAtTheFirstFaultWithSeedAndFrame) {
    ZimbleScene* g = gameOn(kDead);
    ASSERT_NE(g, nullptr);
    Autoplay::Options o;
    o.seed = 77;
    o.swapsPerSecond = 0.1;  // no move before the fault is seen
    Autoplay bot(*backend_, o);
    ASSERT_EQ(bot.beforeFrame(), FrameDriver::Status::NeedFrame);
    const eng::Vec2 home = autoplay::cellCentre(g, 2, 6);
    g->heads[2][6]->setPosition(home + eng::Vec2(0, -9));
    FrameDriver::Status s = FrameDriver::Status::NeedFrame;
    for (int i = 0; i < 10 && s == FrameDriver::Status::NeedFrame; ++i) s = bot.beforeFrame();
    g->heads[2][6]->setPosition(home);
    EXPECT_EQ(s, FrameDriver::Status::Failed);
    EXPECT_EQ(bot.report().rfind("seed 77 frame ", 0), 0u) << bot.report();
    EXPECT_NE(bot.report().find("(2, 6) at rest stands at"), std::string::npos) << bot.report();
}

// Found by fuzzing the ranking replies: a negative rank was stored and saved, and the profile,
// which keeps no negative rank, loaded it back as 0 at the next start.
TEST_F(BotWorld, ARankingReplyWithANegativeRankIsNotTaken) {
    ZimbleUser* user = ZimbleUser::sharedUser();
    user->mode2Rank = 17;
    struct Case {
        const char* body;
        int rank;
        const char* outcome;
    };
    const Case cases[] = {
        {R"({"status":"success","type":2,"rank":-500})", 17, "ignored: \"rank\" is negative"},
        {R"({"status":"success","tyfe":"2","rank":-.5e3})", 17, "ignored: \"rank\" is negative"},
        {R"({"status":"success","type":2,"rank":0})", 0, "mode2Rank 0"},
        {R"({"status":"success","type":2,"rank":31})", 31, "mode2Rank 31"},
    };
    for (const Case& c : cases) {
        ZimbleHttp::sharedHttp()->handleReply(200, false, "", c.body);
        Json::Value replies = ZimbleHttp::sharedHttp()->takeActivity()["replies"];
        ASSERT_EQ(replies.size(), 1u) << c.body;
        EXPECT_EQ(replies[0]["outcome"].asString(), c.outcome) << c.body;
        EXPECT_EQ(user->mode2Rank, c.rank) << c.body;
    }
}

}  // namespace
