// The main menu's buttons through real taps, its music, its rank labels, its balloons, the
// options panel, the tutorial and the first-start story.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Classes/ZimbleCommon.h"
#include "Classes/ZimbleItem.h"
#include "Classes/ZimbleOption.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleSettings.h"
#include "Classes/ZimbleStory.h"
#include "Classes/ZimbleTutorial.h"
#include "Classes/ZimbleUser.h"
#include "desktop/scene_dump.h"
#include "engine/actions/action_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/menu/menu_world.h"

using menu_world::tap;

namespace {

std::vector<std::string> linkCalls() {
    std::vector<std::string> links;
    for (const std::string& call : world::platformCalls()) {
        if (call.rfind("openURLJNI(", 0) == 0) links.push_back(call);
    }
    return links;
}

bool menuMusicPlays() {
    Json::Value music = eng::AudioEngine::shared().state();
    return music["music"].asString() == "sound/opening.mp3" && music["playing"].asBool();
}

bool logged(const std::string& line) {
    auto lines = eng::takeLogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The three balloons: the menu's sprites behind everything but the background.
std::vector<eng::Node*> balloons(ZimbleMenu* menu) {
    std::vector<eng::Node*> found;
    for (const auto& child : menu->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
        if (sprite && sprite->frameName().rfind("menu/menu_ballon", 0) == 0) {
            found.push_back(sprite);
        }
    }
    return found;
}

}  // namespace

// Each button: the click first, then its scene or its link.
TEST(ZimbleMenu, EachButtonDoesWhatItsHandlerSays) {
    const std::string moreGames = std::string(ZimbleSettings::kMoreGamesHost) +
                                  "/android?language=en&tag=" + ZimbleSettings::kMoreGamesTag;
    const std::string store = std::string(ZimbleSettings::kStoreHost) +
                              "/store/apps/details?id=" + ZimbleSettings::kPackageId;
    struct Row {
        const char* name;
        eng::Vec2 point;
        std::string layer;  // class of the running screen afterwards
        std::string link;   // the link opened, if any
    };
    const Row rows[] = {
        {"classic", menu_world::kClassic, "ZimbleScene", ""},
        {"blitz", menu_world::kBlitz, "ZimbleScene", ""},
        {"more games", menu_world::kMoreGames, "ZimbleMenu", moreGames},
        {"like us", menu_world::kLikeUs, "ZimbleMenu", store},
        {"facebook", menu_world::kFacebook, "ZimbleMenu", ZimbleSettings::kFacebookUrl},
        {"weibo", menu_world::kWeibo, "ZimbleMenu", ZimbleSettings::kWeiboUrl},
        {"options", menu_world::kOptions, "ZimbleMenu", ""},
        {"tutorial", menu_world::kTutorial, "ZimbleTutorial", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        menu_world::startMenu();
        tap(row.point);
        world::frames(1);
        eng::Node* layer = menu_world::runningLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->className(), row.layer);
        auto effects = world::playedEffects();
        ASSERT_FALSE(effects.empty());
        EXPECT_EQ(effects.front(), "sound/click.mp3");
        std::vector<std::string> expected;
        if (!row.link.empty()) expected.push_back("openURLJNI(" + row.link + ")");
        EXPECT_EQ(linkCalls(), expected);
    }
}

// The two mode buttons start their own mode, and the menu's music stops with the menu.
TEST(ZimbleMenu, ModeButtonsStartTheirModeAndStopTheMusic) {
    for (auto [point, mode] :
         {std::pair{menu_world::kClassic, ModeClassic}, std::pair{menu_world::kBlitz, ModeBlitz}}) {
        SCOPED_TRACE(mode);
        menu_world::startMenu();
        EXPECT_TRUE(menuMusicPlays());
        eng::takeLogLines();
        tap(point);
        world::frames(1);
        auto* game = dynamic_cast<ZimbleScene*>(menu_world::runningLayer());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->gameMode, mode);
        EXPECT_TRUE(logged("Start Game"));
        EXPECT_FALSE(menuMusicPlays());
        EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 1) << "the menu is replaced";
    }
}

// The handlers without a button: all leaderboards and the achievements.
TEST(ZimbleMenu, RankingAndAchievementHandlers) {
    ZimbleMenu* menu = menu_world::startMenu();
    ASSERT_NE(menu, nullptr);
    menu->doRanking();
    menu->doAchievement();
    EXPECT_EQ(world::platformCalls(),
              (std::vector<std::string>{"showLeaderboards(-1)", "showAchievements()"}));
    EXPECT_EQ(world::playedEffects(),
              (std::vector<std::string>{"sound/click.mp3", "sound/click.mp3"}));
}

// Without known ranks there are no rank labels, and setRank only logs; a rank that arrives
// later gets its label; a known rank is shown at construction and refreshed by setRank.
TEST(ZimbleMenu, SetRankWithAndWithoutLabels) {
    ZimbleMenu* menu = menu_world::startMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->classicRankLabel, nullptr);
    EXPECT_EQ(menu->blitzRankLabel, nullptr);
    const size_t children = menu->childrenCount();
    eng::takeLogLines();
    menu->setRank();
    EXPECT_TRUE(logged("Calling Zimble Menu setRank"));
    EXPECT_EQ(menu->childrenCount(), children) << "nothing added while no rank is known";

    ZimbleUser* user = ZimbleUser::sharedUser();
    user->mode2Rank = 42;
    menu->setRank();
    EXPECT_EQ(menu->classicRankLabel, nullptr);
    ASSERT_NE(menu->blitzRankLabel, nullptr);
    EXPECT_EQ(menu->blitzRankLabel->string(), ZimbleMenu::rankText(42));
    EXPECT_EQ(menu->blitzRankLabel->position(), eng::Vec2(240, 173));

    // A menu built with both ranks known shows both under their mode buttons.
    world::reset();
    user->watchedStory = true;
    user->mode1Rank = 17;
    user->mode2Rank = 3;
    auto scene = ZimbleMenu::scene();
    eng::Director::shared().runWithScene(scene);
    world::frames(1);
    menu = dynamic_cast<ZimbleMenu*>(scene->getChildByTag(0));
    ASSERT_NE(menu->classicRankLabel, nullptr);
    ASSERT_NE(menu->blitzRankLabel, nullptr);
    EXPECT_EQ(menu->classicRankLabel->string(), ZimbleMenu::rankText(17));
    EXPECT_EQ(menu->classicRankLabel->position(), eng::Vec2(80, 173));
    EXPECT_EQ(menu->classicRankLabel->fontName(), "FrLt DFGirl.ttf");
    user->mode1Rank = 9;
    menu->setRank();
    EXPECT_EQ(menu->classicRankLabel->string(), ZimbleMenu::rankText(9));
    EXPECT_EQ(menu->blitzRankLabel->string(), ZimbleMenu::rankText(3));
    Json::Value out;
    menu->dumpFields(out);
    EXPECT_EQ(out["classicRankLabel"].asString(), ZimbleMenu::rankText(9));
    user->mode1Rank = user->mode2Rank = 0;
}

TEST(ZimbleMenu, RankTextCarriesTheNumber) {
    const std::string text = ZimbleMenu::rankText(17);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "#17");
}

// Each swing turns 3 degrees one way and back: after many swings every balloon is at rest
// again, and it has swung in between.
TEST(ZimbleMenu, BalloonsSwingAndComeBackToRest) {
    ZimbleMenu* menu = menu_world::startMenu();
    ASSERT_NE(menu, nullptr);
    auto nodes = balloons(menu);
    ASSERT_EQ(nodes.size(), 3u);
    std::vector<float> widest(3, 0);
    for (int frame = 0; frame < 60 * 30; ++frame) {
        world::frames(1);
        for (size_t i = 0; i < 3; ++i) {
            float r = nodes[i]->rotation();
            EXPECT_LE(std::fabs(r), 3.0f + 1e-4f) << "balloon " << i + 1;
            widest[i] = std::max(widest[i], std::fabs(r));
        }
    }
    for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(widest[i], 3.0f) << "balloon " << i + 1;
    // Let every balloon finish its swing: stop scheduling new ones and run the last out.
    for (eng::Node* balloon : nodes) {
        for (int f = 0; f < 200 && balloon->rotation() != 0.0f; ++f) world::frames(1);
        EXPECT_EQ(balloon->rotation(), 0.0f) << "each swing ends where it started";
        EXPECT_EQ(balloon->numberOfRunningActions(), 1) << "one swing at a time";
    }
}

// The rhythm comes from the game's random source: the same seed gives the same swings.
TEST(ZimbleMenu, BalloonRhythmFollowsTheSeed) {
    auto trace = [](uint64_t seed) {
        ZimbleRandom::seed(seed);
        ZimbleMenu* menu = menu_world::startMenu();
        std::vector<float> angles;
        auto nodes = balloons(menu);
        for (int frame = 0; frame < 600; ++frame) {
            world::frames(1);
            for (eng::Node* n : nodes) angles.push_back(n->rotation());
        }
        return angles;
    };
    auto first = trace(7);
    EXPECT_EQ(first, trace(7));
    EXPECT_NE(first, trace(8));
}

// The coin count shows the profile's coins when the menu is built (coins earned in a game
// show on the next menu) and after updateCoin.
TEST(ZimbleMenu, CoinLabelShowsTheProfilesCoins) {
    ZimbleMenu* menu = menu_world::startMenu(1234);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->coinLabel, nullptr);
    EXPECT_EQ(menu->coinLabel->string(), "1234");
    ZimbleUser::sharedUser()->coin = 99999;
    menu->updateCoin();
    EXPECT_EQ(menu->coinLabel->string(), "99999");
    Json::Value out;
    menu->dumpFields(out);
    EXPECT_EQ(out["coinLabel"].asString(), "99999");
}

// The options button opens the panel over the menu, closes it, and opens a new one.
TEST(ZimbleMenu, OptionsButtonOpensClosesAndOpensAnew) {
    ZimbleMenu* menu = menu_world::startMenu();
    ASSERT_NE(menu, nullptr);
    tap(menu_world::kOptions);
    ZimbleOption* first = menu->optionLayer;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), menu);
    EXPECT_EQ(first->zOrder(), 999);
    EXPECT_EQ(first->optionType, OptionMenu);
    EXPECT_EQ(first->owner, menu);
    Json::Value out;
    menu->dumpFields(out);
    EXPECT_TRUE(out["optionLayer"].asBool());

    tap(menu_world::kOptions);
    EXPECT_EQ(menu->optionLayer, nullptr);
    int panels = 0;
    for (const auto& child : menu->children())
        panels += child->className() == std::string("ZimbleOption");
    EXPECT_EQ(panels, 0) << "the panel is taken off the menu";

    tap(menu_world::kOptions);
    ASSERT_NE(menu->optionLayer, nullptr);
    EXPECT_EQ(menu->optionLayer->parent(), menu);
    EXPECT_EQ(world::playedEffects(), (std::vector<std::string>(3, "sound/click.mp3")));
    EXPECT_EQ(menu_world::runningLayer(), menu);
}

// The tutorial is pushed over the menu and silences it; back brings the menu and its music.
TEST(ZimbleMenu, TutorialIsPushedOverTheMenuAndBackRestartsTheMusic) {
    ZimbleMenu* menu = menu_world::startMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menuMusicPlays());
    tap(menu_world::kTutorial);
    world::frames(1);
    auto* tutorial = dynamic_cast<ZimbleTutorial*>(menu_world::runningLayer());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 2) << "the menu stays underneath";
    EXPECT_FALSE(menuMusicPlays());
    EXPECT_EQ(world::playedEffects().front(), "sound/click.mp3");

    tutorial->doBack();
    world::frames(1);
    EXPECT_EQ(menu_world::runningLayer(), menu);
    EXPECT_TRUE(menuMusicPlays());
    EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 1);
}

// A profile that has not watched the story gets it over the first menu; closing it saves the
// flag, and neither that menu nor a later one offers it again.
TEST(ZimbleMenu, FirstStartShowsTheStoryOnce) {
    ZimbleMenu* menu = menu_world::startMenu(0, false);
    ASSERT_NE(menu, nullptr);
    world::frames(1);
    auto* story = dynamic_cast<ZimbleStory*>(menu_world::runningLayer());
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 2);

    tap({160, 20});
    world::frames(1);
    EXPECT_EQ(menu_world::runningLayer(), menu);
    EXPECT_TRUE(ZimbleUser::sharedUser()->watchedStory);
    EXPECT_NE(menu_world::profileText().find("\"watchedStory\" : true"), std::string::npos);
    EXPECT_TRUE(menuMusicPlays());
    world::frames(30);
    EXPECT_EQ(menu_world::runningLayer(), menu) << "not offered again on coming back";

    // The next menu (after a game, say) does not offer it either.
    tap(menu_world::kClassic);
    world::frames(1);
    ZimbleCommon::showMenu();
    world::frames(30);
    EXPECT_NE(dynamic_cast<ZimbleMenu*>(menu_world::runningLayer()), nullptr);
    EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 1);
}

// A story still not watched (the app stopped while it showed) is offered once per menu only:
// coming back from the tutorial does not push it again.
TEST(ZimbleMenu, StoryIsOfferedOnlyOnTheMenusFirstEntry) {
    ZimbleMenu* menu = menu_world::startMenu(0, false);
    world::frames(1);
    ASSERT_NE(dynamic_cast<ZimbleStory*>(menu_world::runningLayer()), nullptr);
    eng::Director::shared().popScene();  // gone without the tap that records it
    world::frames(1);
    ASSERT_EQ(menu_world::runningLayer(), menu);
    ASSERT_FALSE(ZimbleUser::sharedUser()->watchedStory);
    tap(menu_world::kTutorial);
    world::frames(1);
    ASSERT_NE(dynamic_cast<ZimbleTutorial*>(menu_world::runningLayer()), nullptr);
    eng::Director::shared().popScene();
    world::frames(2);
    EXPECT_EQ(menu_world::runningLayer(), menu);
}

// doStory pushes the main story with the click; closing it comes back to the menu.
TEST(ZimbleMenu, StoryHandlerPushesTheMainStory) {
    ZimbleMenu* menu = menu_world::startMenu();
    ASSERT_NE(menu, nullptr);
    menu->doStory();
    world::frames(1);
    auto* story = dynamic_cast<ZimbleStory*>(menu_world::runningLayer());
    ASSERT_NE(story, nullptr);
    Json::Value out;
    story->dumpFields(out);
    EXPECT_EQ(out["storyType"].asInt(), StoryMain);
    EXPECT_EQ(world::playedEffects().front(), "sound/click.mp3");
}

// The runner's dump shows what the player sees on the menu: the panel open or not, the coin
// label, the rank labels and each item button's look.
TEST(ZimbleMenu, DumpShowsTheMenuAndShopState) {
    ZimbleMenu* menu = menu_world::startMenu(500);
    ASSERT_NE(menu, nullptr);
    ZimbleUser::sharedUser()->mode2Rank = 5;
    menu->setRank();
    tap(menu_world::itemPoint(3));
    tap(menu_world::kOptions);
    Json::Value state = dumpState();
    const Json::Value& layer = state["scene"]["children"][0];
    ASSERT_EQ(layer["class"].asString(), "ZimbleMenu");
    EXPECT_TRUE(layer["optionLayer"].asBool());
    EXPECT_EQ(layer["coinLabel"].asString(), "200");
    EXPECT_TRUE(layer["classicRankLabel"].isNull());
    EXPECT_EQ(layer["blitzRankLabel"].asString(), ZimbleMenu::rankText(5));
    const Json::Value* shop = nullptr;
    for (const Json::Value& child : layer["children"]) {
        if (child["class"].asString() == "Scene" && child["children"].size() == 1 &&
            child["children"][0]["class"].asString() == "ZimbleItem") {
            shop = &child["children"][0];
        }
    }
    ASSERT_NE(shop, nullptr);
    const Json::Value& items = (*shop)["items"];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0]["selected"].asBool());
    EXPECT_TRUE(items[1]["selected"].asBool());
    EXPECT_FALSE(items[2]["selected"].asBool());
    EXPECT_EQ(items[2]["held"].asInt(), 1);
    ZimbleUser::sharedUser()->mode2Rank = 0;
}

// The two composed addresses; a store address that would not fit its buffer is not opened
// cut short.
TEST(ZimbleMenu, ComposedLinkAddresses) {
    EXPECT_EQ(ZimbleMenu::moreGamesPage("https://games.example", "fun"),
              "https://games.example/android?language=en&tag=fun");
    std::string url;
    ASSERT_TRUE(ZimbleMenu::storePage("https://store.example", "com.example.game", url));
    EXPECT_EQ(url, "https://store.example/store/apps/details?id=com.example.game");

    const std::string longest(511 - std::string("/store/apps/details?id=x").size(), 'h');
    ASSERT_TRUE(ZimbleMenu::storePage(longest.c_str(), "x", url));
    EXPECT_EQ(url.size(), 511u) << "511 characters and the terminator fill the buffer";
    eng::takeLogLines();
    const std::string tooLong = longest + "h";
    EXPECT_FALSE(ZimbleMenu::storePage(tooLong.c_str(), "x", url));
    EXPECT_TRUE(url.empty());
    auto lines = eng::takeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("longer than 511 bytes"), std::string::npos);
}
