// Scene switching: a new game or the main menu replaces the running scene, which is freed.
#include <gtest/gtest.h>

#include "Classes/ZimbleCommon.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleUser.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"
#include "tests/game/game_world.h"

namespace {

// Sets a flag when the scene holding it is freed.
class Sentinel : public eng::Node {
  public:
    explicit Sentinel(bool* gone) : gone_(gone) {}
    ~Sentinel() override { *gone_ = true; }

  private:
    // Borrowed, not owned: the bool must live until the sentinel is freed, since the destructor
    // writes through it.
    bool* gone_;
};

// The local reference is released on return, so the scene's child list holds the last one and the
// sentinel dies with the scene. Tag 77 keeps it apart from the layer, which is looked up under tag
// 0.
void plant(eng::Scene* scene, bool* gone) {
    auto sentinel = eng::RefPtr<Sentinel>::adopt(new Sentinel(gone));
    scene->addChild(sentinel.get(), 0, 77);
}

TEST(ZimbleCommonScenes, RestartGameAndShowMenuReplaceTheRunningScene) {
    struct Case {
        const char* name;
        void (*switchScene)();
        tagGameMode startedIn;
        bool wantsGame;
        tagGameMode mode;
    };
    // The second row starts in Blitz and asks for Classic, so a switch that kept the old mode
    // would fail. In the menu row the mode is not compared, as wantsGame is false.
    const Case cases[] = {
        {"restart Blitz", [] { ZimbleCommon::restartGame(ModeBlitz); }, ModeBlitz, true, ModeBlitz},
        {"Classic after Blitz", [] { ZimbleCommon::restartGame(ModeClassic); }, ModeBlitz, true,
         ModeClassic},
        {"menu", [] { ZimbleCommon::showMenu(); }, ModeClassic, false, ModeClassic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::reset();
        ZimbleUser::sharedUser()->watchedStory = true;  // no story over the menu
        ZimbleScene* oldGame = world::startGame(c.startedIn);
        ASSERT_NE(oldGame, nullptr);
        eng::Scene* oldScene = eng::Director::shared().runningScene();
        bool gone = false;
        plant(oldScene, &gone);

        c.switchScene();
        world::frames(1);

        eng::Scene* now = eng::Director::shared().runningScene();
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(gone) << "the old scene is freed, not kept under the new one";
        // A depth of 1 tells replacing from pushing, which would leave the old scene below the new
        // one.
        EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 1);
        eng::Node* layer = now->getChildByTag(0);
        if (c.wantsGame) {
            auto* game = dynamic_cast<ZimbleScene*>(layer);
            ASSERT_NE(game, nullptr);
            EXPECT_EQ(game->gameMode, c.mode);
        } else {
            EXPECT_NE(dynamic_cast<ZimbleMenu*>(layer), nullptr);
        }
    }
    world::reset();
}

}  // namespace
