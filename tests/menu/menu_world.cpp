/*
 * Starts a fresh main menu for a test, feeds it touches and reads back the state that results.
 * startMenu has to come first: it resets the world, fills in the shared user and only then builds
 * the scene, so the menu starts from those values. The other helpers use the menu it returns, the
 * director's running scene or the profile file.
 */
#include "tests/menu/menu_world.h"

#include <fstream>
#include <sstream>

#include "Classes/ZimbleItem.h"
#include "Classes/ZimbleUser.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"

namespace menu_world {

namespace {
// Rows of the shop below its top line at y 406: 36, 83 and 131 points.
constexpr float kRowY[3] = {370, 323, 275};
}  // namespace

// Rows count from 1 at the top, so i = 1 reads kRowY[0] and gives (70, 370). Values outside 1 to 3
// would index past the table.
eng::Vec2 itemPoint(int i) { return {70, kRowY[i - 1]}; }
eng::Vec2 addPoint(int i) { return {250, kRowY[i - 1]}; }

ZimbleMenu* startMenu(int coins, bool watchedStory) {
    world::reset();
    ZimbleUser* user = ZimbleUser::sharedUser();
    user->coin = coins;
    user->watchedStory = watchedStory;
    user->mode1Rank = user->mode2Rank = 0;
    auto scene = ZimbleMenu::scene();
    eng::Director::shared().runWithScene(scene);
    world::frames(1);
    // The results are dropped on purpose: sounds and platform calls from the start shouldn't show
    // up in what a test checks later.
    world::playedEffects();
    world::platformCalls();
    return dynamic_cast<ZimbleMenu*>(scene->getChildByTag(0));
}

ZimbleItem* shopOf(ZimbleMenu* menu) {
    if (!menu || !menu->itemPanel) return nullptr;
    return dynamic_cast<ZimbleItem*>(menu->itemPanel->getChildByTag(0));
}

void tap(eng::Vec2 point) {
    static int id = 100;
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    // Each tap gets a new touch id, shared by its down and up.
    ++id;
    touches.touchBegan(id, point);
    touches.touchEnded(id, point);
    world::frames(1);
}

eng::Node* runningLayer() {
    eng::Scene* scene = eng::Director::shared().runningScene();
    return scene ? scene->getChildByTag(0) : nullptr;
}

std::string profileText() {
    std::ifstream in(world::profilePath(), std::ios::binary);
    if (!in) return "";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace menu_world
