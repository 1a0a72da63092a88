// The back key's quit confirmation on the full-screen layers, and the menu's mode buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleUser.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "tests/game/game_world.h"

namespace {

// Whether `child` is one of the confirmation's parts rather than another child at z 99 (the
// menu's coin count and item shop share that z-order).
bool isConfirmationPart(const eng::Node* layer, const eng::Node* child) {
    if (child->zOrder() != 99) return false;
    // Both exceptions are told apart by pointer, not by class. For any other layer the cast gives
    // null, and every child at z 99 counts as part of the confirmation.
    if (auto* menu = dynamic_cast<const ZimbleMenu*>(layer)) {
        return child != menu->coinLabel && child != menu->itemPanel;
    }
    return true;
}

// The layer's children at the confirmation's z-order, by class.
std::vector<std::string> confirmationChildren(const eng::Node* layer) {
    // Names are kept in child order with duplicates, so a second confirmation left on the layer
    // shows up as a larger count.
    std::vector<std::string> found;
    for (const auto& child : layer->children()) {
        if (isConfirmationPart(layer, child.get())) found.push_back(child->className());
    }
    return found;
}

long countOf(const std::vector<std::string>& v, const std::string& s) {
    return std::count(v.begin(), v.end(), s);
}

// A menu for a returning player (the story watched, so none is pushed over the menu).
ZimbleMenu* startMenu() {
    // Must be set before the scene is built and run, and after world::reset(), which the callers
    // do first.
    ZimbleUser::sharedUser()->watchedStory = true;
    auto scene = ZimbleMenu::scene();
    eng::Director::shared().runWithScene(scene);
    world::frames(1);
    // The layer is the scene's child with tag 0. The result is null if that is not a ZimbleMenu,
    // so callers assert it, and it is not owned: it is good only while its scene lives.
    return dynamic_cast<ZimbleMenu*>(scene->getChildByTag(0));
}

}  // namespace

TEST(ZimbleRankLayer, BackTwiceLeavesOneConfirmationAndAsksForTwoAdverts) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    // Empties the list of calls made while the game started, so the counts below belong to the two
    // back presses.
    world::platformCalls();
    // Two presses with no frame between them, the tightest case for ending up with two
    // confirmations on the layer.
    eng::Director::shared().keypadDispatcher().dispatchBack();
    eng::Director::shared().keypadDispatcher().dispatchBack();
    auto children = confirmationChildren(game);
    // Three parts, not six, with one of each class. The fields checked below must also point at
    // parts still in place, whichever press made them.
    EXPECT_EQ(children.size(), 3u);
    EXPECT_EQ(countOf(children, "Sprite"), 1);
    EXPECT_EQ(countOf(children, "Menu"), 1);
    EXPECT_EQ(countOf(children, "LabelTTF"), 1);
    ASSERT_NE(game->quitBoard, nullptr);
    ASSERT_NE(game->quitMenu, nullptr);
    ASSERT_NE(game->quitLabel, nullptr);
    EXPECT_EQ(game->quitBoard->position(), eng::Vec2(160, 256));
    EXPECT_EQ(game->quitLabel->position(), eng::Vec2(160, 276));
    EXPECT_EQ(game->quitMenu->position(), eng::Vec2(0, 0));
    auto calls = world::platformCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "showFullAds(gameexit)"), 2);
    // Counts by prefix, whatever the argument. Together with the exact count above it shows that
    // no advert was asked for under another name.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("showFullAds", 0) == 0; }),
              2);
    auto lines = eng::takeLogLines();
    // The handler runs in full for the second press too, even though the confirmation is already
    // up.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Back button clicked"), 2);
}

TEST(ZimbleRankLayer, NoButtonTakesTheConfirmationAway) {
    world::reset();
    ZimbleMenu* menu = startMenu();
    ASSERT_NE(menu, nullptr);
    eng::Director::shared().keypadDispatcher().dispatchBack();
    ASSERT_EQ(confirmationChildren(menu).size(), 3u);

    // The no button sits left of centre, below the question.
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    // A tap is a began and an ended at the same point with the same touch id. The button's centre
    // is 35 left of the board's centre at x = 160 and 20 below it.
    touches.touchBegan(1, {125, 236});
    touches.touchEnded(1, {125, 236});
    // Checked before any frame runs: the parts must go within the touch itself, and the three
    // fields must be null so that nothing keeps pointing at removed nodes.
    EXPECT_TRUE(confirmationChildren(menu).empty());
    EXPECT_EQ(menu->quitBoard, nullptr);
    EXPECT_EQ(menu->quitMenu, nullptr);
    EXPECT_EQ(menu->quitLabel, nullptr);
    world::frames(1);

    // Shows that dismissing leaves the layer able to ask again, with a full set of three parts and
    // not a partial one.
    eng::Director::shared().keypadDispatcher().dispatchBack();
    EXPECT_EQ(confirmationChildren(menu).size(), 3u) << "a fresh confirmation";
}

TEST(ZimbleRankLayer, YesButtonEndsTheDirectorAndFinishes) {
    world::reset();
    ZimbleMenu* menu = startMenu();
    ASSERT_NE(menu, nullptr);
    eng::Director::shared().keypadDispatcher().dispatchBack();
    // Discards earlier calls, including those of the back press, so that finish() can only come
    // from the yes button.
    world::platformCalls();
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(1, {195, 236});
    touches.touchEnded(1, {195, 236});
    // One frame gives the director the chance to end before its running scene is checked. From
    // here on `menu` must not be used, since its scene is no longer running.
    world::frames(1);
    EXPECT_EQ(eng::Director::shared().runningScene(), nullptr);
    auto calls = world::platformCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "finish()"), calls.end());
}

TEST(ZimbleMenu, ModeButtonsStartGames) {
    for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
        SCOPED_TRACE(mode);
        world::reset();
        ZimbleMenu* menu = startMenu();
        ASSERT_NE(menu, nullptr);
        // Establishes that the opening music is really playing; without this the check at the end
        // would pass for a menu that never started it.
        EXPECT_EQ(eng::AudioEngine::shared().state()["music"].asString(), "sound/opening.mp3");
        EXPECT_TRUE(eng::AudioEngine::shared().isBackgroundMusicPlaying());
        // Clears sounds and log lines from building the menu, so the click and \"Start Game\"
        // found below stem from the button.
        world::playedEffects();
        eng::takeLogLines();
        // Classic left of centre, Blitz right, 50 below the middle.
        eng::Vec2 button = mode == ModeClassic ? eng::Vec2(80, 206) : eng::Vec2(240, 206);
        eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
        touches.touchBegan(1, button);
        touches.touchEnded(1, button);
        // The scene change is looked at after a frame, when the game has become the running scene.
        // Like the menu, the game layer is the child with tag 0.
        world::frames(1);
        auto* game =
            dynamic_cast<ZimbleScene*>(eng::Director::shared().runningScene()->getChildByTag(0));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->gameMode, mode);
        auto effects = world::playedEffects();
        EXPECT_NE(std::find(effects.begin(), effects.end(), "sound/click.mp3"), effects.end());
        auto lines = eng::takeLogLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Start Game"), lines.end());
        Json::Value music = eng::AudioEngine::shared().state();
        // Fails only if the opening track is still the current one and playing. Another track, or
        // the same one stopped, both pass, so the test does not fix what the game plays.
        EXPECT_FALSE(music["music"].asString() == "sound/opening.mp3" && music["playing"].asBool())
            << "the menu's music stops when it leaves";
    }
}

// Without texts (no language file) the confirmation has an empty question; both buttons work.
TEST(ZimbleRankLayer, ConfirmationWithoutTextsStillWorks) {
    ZimbleLanguage* language = ZimbleLanguage::sharedLanguage();
    // The language object is shared by all tests in the process, so its texts are copied here and
    // put back at the end. They are emptied before the menu is built, so that it never sees the
    // real ones.
    Json::Value texts = language->texts;
    language->texts = Json::Value(Json::nullValue);

    world::reset();
    ZimbleMenu* menu = startMenu();
    ASSERT_NE(menu, nullptr);
    eng::Director::shared().keypadDispatcher().dispatchBack();
    ASSERT_NE(menu->quitLabel, nullptr);
    // A missing text must still give a label, only with an empty string; the buttons are then
    // tried one after the other.
    EXPECT_EQ(menu->quitLabel->string(), "");
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(1, {125, 236});
    touches.touchEnded(1, {125, 236});
    EXPECT_EQ(menu->quitBoard, nullptr) << "no";
    // The no button removed the first confirmation, so a second one is needed to try yes.
    eng::Director::shared().keypadDispatcher().dispatchBack();
    world::platformCalls();
    touches.touchBegan(2, {195, 236});
    touches.touchEnded(2, {195, 236});
    world::frames(1);
    auto calls = world::platformCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "finish()"), calls.end()) << "yes";

    language->texts = texts;
}

// The confirmation's buttons and label as laid out, with the question's text.
TEST(ZimbleRankLayer, ConfirmationLayout) {
    world::reset();
    ZimbleMenu* menu = startMenu();
    ASSERT_NE(menu, nullptr);
    eng::Director::shared().keypadDispatcher().dispatchBack();
    ASSERT_NE(menu->quitBoard, nullptr);
    ASSERT_NE(menu->quitMenu, nullptr);
    ASSERT_NE(menu->quitLabel, nullptr);
    EXPECT_EQ(menu->quitBoard->frameName(), "option/option_confirm.png");
    EXPECT_EQ(menu->quitLabel->string(),
              ZimbleLanguage::sharedLanguage()->getText("common.quit.text"));
    EXPECT_EQ(menu->quitLabel->fontName(), "FrLt DFGirl.ttf");
    EXPECT_FLOAT_EQ(menu->quitLabel->fontSize(), 16);
    ASSERT_EQ(menu->quitMenu->childrenCount(), 2u);
    // The children's order is part of the check: yes was added first, no second. They stand 35 to
    // either side of the centre at x = 160.
    EXPECT_EQ(menu->quitMenu->children()[0]->position(), eng::Vec2(195, 236)) << "yes";
    EXPECT_EQ(menu->quitMenu->children()[1]->position(), eng::Vec2(125, 236)) << "no";
    // Drawn in the order added: board, menu, label.
    std::vector<const eng::Node*> order;
    for (const auto& child : menu->children()) {
        if (isConfirmationPart(menu, child.get())) order.push_back(child.get());
    }
    // The parts share z 99, so only the order of adding decides what covers what; the board has to
    // come first or it would hide the buttons and the question. Comparing whole vectors also rules
    // out an extra part.
    EXPECT_EQ(order,
              (std::vector<const eng::Node*>{menu->quitBoard, menu->quitMenu, menu->quitLabel}));
}
