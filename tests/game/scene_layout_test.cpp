// The game screen of each mode as it is built: every picture and label where it belongs, the
// batches, the opening popup that holds the board, and the set-up's log and platform calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/ZimbleHead.h"
#include "desktop/runner_options.h"
#include "engine/base/log.h"
#include "engine/input/menu.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite_batch_node.h"
#include "tests/game/game_world.h"

namespace {

// A picture of the layout: its file, centre (or anchor point), anchor and z-order.
struct Picture {
    // `file` is the key by which the child is found, so it must be unique among the game's direct
    // sprites. `visible` is the state right after building, before anything has been played.
    const char* file;
    eng::Vec2 position;
    eng::Vec2 anchor;
    int z;
    bool visible;
};

// A label inside a panel.
struct Label {
    // The position is in the panel's own coordinates, not the screen's, and marks where the anchor
    // lies: with anchor x = 1 the text ends there and grows to the left.
    const char* text;
    eng::Vec2 position;
    eng::Vec2 anchor;
};

// scorePanel repeats the file of one of the pictures, and its label list must be complete, because
// the test compares the number of labels too.
struct LayoutCase {
    tagGameMode mode;
    std::vector<Picture> pictures;
    const char* scorePanel;
    std::vector<Label> scorePanelLabels;
};

// Has to stay above the table, which uses it in its initialiser.
const eng::Vec2 kMiddle(0.5f, 0.5f);

// The modes differ in their background, board and score panel. Classic's panel carries a level,
// its caption and the score; Blitz has the score alone and a multiplier badge that starts hidden.
// The progress bar is anchored at its left edge at x = 0, so its position stays the same whatever
// its width.
const LayoutCase kLayouts[] = {
    {ModeClassic,
     {{"game/game_timebar.png", {160, 435}, kMiddle, 1, true},
      {"game/game_blazing.png", {160, 256}, kMiddle, -98, false},
      {"game/mode1_background.png", {160, 256}, kMiddle, -99, true},
      {"game/mode1_board.png", {160, 259}, kMiddle, -103, true},
      {"game/mode2_sugar_bg.png", {130, 498}, {0.95f, 0.55f}, -98, true},
      {"game/game_score_lvl_bg.png", {318, 479}, {0.95f, 0.28f}, -98, true},
      {"game/game_progressbar.png", {0, 435}, {0, 0.5f}, 0, true}},
     "game/game_score_lvl_bg.png",
     {{"1", {121, 35}, {1, 0.5f}}, {"LEVEL", {17, 35}, {0, 0.5f}}, {"0", {119, 15}, {1, 0.5f}}}},
    {ModeBlitz,
     {{"game/game_timebar.png", {160, 435}, kMiddle, 1, true},
      {"game/game_blazing.png", {160, 256}, kMiddle, -98, false},
      {"game/mode2_background.png", {160, 256}, kMiddle, -99, true},
      {"game/mode2_board.png", {160, 259}, kMiddle, -103, true},
      {"game/mode2_sugar_bg.png", {130, 498}, {0.95f, 0.55f}, -98, true},
      {"game/mode2_score_bg.png", {320, 498}, {0.95f, 0.55f}, -98, true},
      {"game/game_progressbar.png", {0, 435}, {0, 0.5f}, 0, true},
      {"game/mode2_multiple.png", {168, 492}, kMiddle, 1, false}},
     "game/mode2_score_bg.png",
     {{"0", {115, 16}, {1, 0.5f}}}},
};

// Looks at direct children only and returns the first match, or null. The cast passes over labels,
// menus and other children that are not sprites.
const eng::Node* childWithFile(const eng::Node* parent, const std::string& file) {
    for (const auto& child : parent->children()) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(child.get());
        if (sprite && sprite->frameName() == file) return sprite;
    }
    return nullptr;
}

// Direct children only, in child order. The pointers belong to the parent and must not outlive it.
std::vector<const eng::LabelTTF*> labelsOf(const eng::Node* parent) {
    std::vector<const eng::LabelTTF*> labels;
    for (const auto& child : parent->children()) {
        if (auto* label = dynamic_cast<const eng::LabelTTF*>(child.get())) labels.push_back(label);
    }
    return labels;
}

// The scene is handed to `holder`, which keeps it alive; the returned layer is a plain pointer
// into it. The director is not told to run the scene, so callers see the game exactly as built,
// with no frame passed.
ZimbleScene* buildGame(tagGameMode mode, eng::RefPtr<eng::Scene>& holder) {
    holder = ZimbleScene::sceneWithGameMode(mode);
    return dynamic_cast<ZimbleScene*>(holder->getChildByTag(0));
}

}  // namespace

TEST(ZimbleScene, LayoutOfEachMode) {
    for (const LayoutCase& k : kLayouts) {
        SCOPED_TRACE(k.mode);
        world::reset();
        eng::RefPtr<eng::Scene> holder;
        ZimbleScene* game = buildGame(k.mode, holder);
        ASSERT_NE(game, nullptr);
        for (const Picture& p : k.pictures) {
            SCOPED_TRACE(p.file);
            const eng::Node* node = childWithFile(game, p.file);
            // An assertion here ends the whole test, not just this picture, because the node is
            // used in the lines that follow.
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->position(), p.position);
            EXPECT_EQ(node->anchorPoint(), p.anchor);
            EXPECT_EQ(node->zOrder(), p.z);
            EXPECT_EQ(node->isVisible(), p.visible);
        }
        // The named fields are the pictures of the table.
        EXPECT_EQ(game->boardSprite,
                  childWithFile(game, k.mode ? "game/mode2_board.png" : "game/mode1_board.png"));
        EXPECT_EQ(game->blazingSprite, childWithFile(game, "game/game_blazing.png"));
        EXPECT_EQ(game->sugarPanel, childWithFile(game, "game/mode2_sugar_bg.png"));
        EXPECT_EQ(game->scorePanel, childWithFile(game, k.scorePanel));
        EXPECT_EQ(game->timeBar, childWithFile(game, "game/game_progressbar.png"));

        // The clock stands at the left end of the bar: its centre half its width in.
        ASSERT_NE(game->clockSprite, nullptr);
        // Worked out from the sprite's own width instead of a fixed number: a clock 30 wide would
        // stand at x = 15, with its left edge at 0.
        EXPECT_EQ(game->clockSprite->position(),
                  eng::Vec2(game->clockSprite->contentSize().width / 2, 435));
        EXPECT_EQ(game->clockSprite->zOrder(), 2);

        ASSERT_NE(game->scorePanel, nullptr);
        auto panelLabels = labelsOf(game->scorePanel);
        // Equal counts, plus every wanted label being found below, leave no room for an unexpected
        // label on the panel.
        ASSERT_EQ(panelLabels.size(), k.scorePanelLabels.size());
        for (const Label& want : k.scorePanelLabels) {
            SCOPED_TRACE(want.text);
            // Labels are matched by position, so the order in which they were added does not
            // matter. This needs the positions within one panel to differ, as they do in both
            // tables.
            auto found = std::find_if(panelLabels.begin(), panelLabels.end(),
                                      [&](auto* l) { return l->position() == want.position; });
            ASSERT_NE(found, panelLabels.end());
            EXPECT_EQ((*found)->string(), want.text);
            EXPECT_EQ((*found)->anchorPoint(), want.anchor);
            EXPECT_FLOAT_EQ((*found)->fontSize(), 18);
            EXPECT_EQ((*found)->fontName(), "FrLt DFGirl.ttf");
        }
        ASSERT_NE(game->scoreLabel, nullptr);
        // The table proves that a label with the score's text exists; this ties the field the game
        // updates to the right panel.
        EXPECT_EQ(game->scoreLabel->parent(), game->scorePanel);
        EXPECT_EQ(game->scoreLabel->zOrder(), 10);
        ASSERT_NE(game->sugarLabel, nullptr);
        EXPECT_EQ(game->sugarLabel->parent(), game->sugarPanel);
        EXPECT_EQ(game->sugarLabel->position(), eng::Vec2(122, 16));
        EXPECT_EQ(game->sugarLabel->anchorPoint(), eng::Vec2(1, 0.5f));
        EXPECT_EQ(game->sugarLabel->zOrder(), 10);
        EXPECT_EQ(game->sugarLabel->string(), "0");

        // The fields of the other mode must be null, not merely hidden, so code using them has to
        // check the mode or the pointer first.
        if (k.mode == ModeBlitz) {
            ASSERT_NE(game->multipleBadge, nullptr);
            ASSERT_NE(game->multipleLabel, nullptr);
            EXPECT_EQ(game->multipleLabel->parent(), game->multipleBadge);
            EXPECT_EQ(game->multipleLabel->position(), eng::Vec2(36, 31));
            EXPECT_EQ(game->multipleLabel->string(), "1");
            EXPECT_EQ(game->levelLabel, nullptr);
        } else {
            EXPECT_EQ(game->multipleBadge, nullptr);
            EXPECT_EQ(game->multipleLabel, nullptr);
            ASSERT_NE(game->levelLabel, nullptr);
            EXPECT_EQ(game->levelLabel->parent(), game->scorePanel);
        }

        // The batches: pieces under everything but the board, effects and combos above.
        struct Batch {
            eng::SpriteBatchNode* node;
            const char* file;
            int z;
        } batches[] = {{game->pieceBatch, "game/images.png", -102},
                       {game->specialBatch, "game/special.png", 2},
                       {game->comboBatch, "game/combo.png", 2}};
        for (const Batch& b : batches) {
            SCOPED_TRACE(b.file);
            ASSERT_NE(b.node, nullptr);
            EXPECT_EQ(b.node->parent(), game);
            EXPECT_EQ(b.node->zOrder(), b.z);
            EXPECT_EQ(b.node->capacity(), 100);
            ASSERT_NE(b.node->texture(), nullptr);
            // The file only has to occur within the texture's key, so a key with a folder in front
            // of the name passes as well.
            EXPECT_NE(b.node->texture()->key().find(b.file), std::string::npos);
        }

        // Pause and hint share one menu at the origin.
        const eng::Menu* buttons = nullptr;
        for (const auto& child : game->children()) {
            if (auto* m = dynamic_cast<const eng::Menu*>(child.get())) buttons = m;
        }
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->position(), eng::Vec2(0, 0));
        EXPECT_EQ(buttons->zOrder(), 0);
        ASSERT_EQ(buttons->childrenCount(), 2u);
        EXPECT_EQ(buttons->children()[0]->position(), eng::Vec2(34, 78));
        EXPECT_EQ(buttons->children()[1]->position(), eng::Vec2(287, 78));
    }
}

TEST(ZimbleScene, OpeningPopupHoldsTheBoardUntilItGoes) {
    for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
        SCOPED_TRACE(mode);
        world::reset();
        eng::RefPtr<eng::Scene> holder;
        ZimbleScene* game = buildGame(mode, holder);
        ASSERT_NE(game, nullptr);
        // The board is held from the moment it is built, before the scene runs, so there is no gap
        // in which a touch could get through.
        EXPECT_TRUE(game->frozen);
        // Taken while the popup is still among the children, which is why exactly one fewer is
        // expected once it has gone.
        size_t before = game->childrenCount();
        eng::Director::shared().runWithScene(holder);
        world::frames(1);
        EXPECT_TRUE(game->frozen) << "still held after the first frame";
        eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
        // This tap and the one after the wait hit the same cell, so the popup is the only reason
        // for their different results.
        touches.touchBegan(1, world::cellCentre(4, 4));
        touches.touchEnded(1, world::cellCentre(4, 4));
        EXPECT_EQ(game->focusedHead, nullptr) << "no touch while the popup shows";
        // Lets enough frames pass for the popup to finish and release the board; a longer popup
        // would need a larger number here.
        world::frames(120);
        EXPECT_FALSE(game->frozen);
        EXPECT_EQ(game->childrenCount(), before - 1) << "the popup took itself away";
        // The early tap must be dropped, not stored: the piece is still unselected once the board
        // is free.
        EXPECT_EQ(game->heads[4][4]->touchState, 1);
        touches.touchBegan(2, world::cellCentre(4, 4));
        touches.touchEnded(2, world::cellCentre(4, 4));
        EXPECT_EQ(game->focusedHead, game->heads[4][4]) << "the board takes touches";
    }
}

TEST(ZimbleScene, SetUpLogsAndAsksForTheSignInState) {
    // The flag also picks the mode, so two rounds cover both sign-in states and both mode lines in
    // the log.
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        world::reset();
        // The runner's options are shared, so the old ones are kept and only the sign-in flag is
        // changed. The new ones must be set before the game is built, because the set-up asks for
        // the state then.
        RunnerOptions options = runnerOptions();
        RunnerOptions saved = options;
        options.signedIn = signedIn;
        setRunnerOptions(options);
        eng::RefPtr<eng::Scene> holder;
        ZimbleScene* game = buildGame(signedIn ? ModeBlitz : ModeClassic, holder);
        // Restored straight after building and before the first assertion, so that a failing one
        // cannot leave the changed flag to later tests.
        setRunnerOptions(saved);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->signedIn, signedIn);
        auto calls = world::platformCalls();
        // Exactly one question per game built, whichever answer it gets.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "isSignedInGoogle()"), 1);

        auto lines = eng::takeLogLines();
        // Gives a line's index, or lines.size() if it is absent. The assertions below therefore
        // check for presence first; without them a missing mode line would pass the order check by
        // looking like the last one.
        auto at = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) - lines.begin();
        };
        const std::string modeLine = signedIn ? "gameMode 1" : "gameMode 0";
        ASSERT_LT(at("Initialing ZimbleScene"), static_cast<long>(lines.size()));
        ASSERT_LT(at(modeLine), static_cast<long>(lines.size()));
        EXPECT_LT(at("Initialing ZimbleScene"), at(modeLine));
        // The board's eight lines follow the mode line.
        long boardLines = std::count_if(
            lines.begin() + at(modeLine), lines.end(),
            [](const std::string& l) { return l.size() == 55 && l[2] == '(' && l[5] == ')'; });
        EXPECT_EQ(boardLines, 8);
    }
}
